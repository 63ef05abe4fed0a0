#pragma once
// The patient search (filled in below).
