#pragma once
// The main window's doors to the materia medica browser and the patient manager (TMainFormWings),
// filled with the two wings' windows.
namespace galv {

// Every main window made afterwards opens the browser and the patient manager through these doors.
void InstallProgramWings();

}  // namespace galv
