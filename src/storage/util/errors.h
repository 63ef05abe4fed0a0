#pragma once
// Exceptions of the storage utilities. Their texts are the ones the program has always shown for
// these faults ("List index out of bounds (5)"), so callers may let them reach the error box.
#include <stdexcept>
#include <string>

namespace galv {

// A list index, count or capacity out of its bounds.
class EListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be created, opened, read or written.
class EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace galv
