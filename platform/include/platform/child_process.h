// Child processes whose standard output the parent reads: the carvell
// tool's worker processes (its library handles one picture at a time, so
// a batch runs in parallel as several processes of the same program).
//
// A child gets no standard input, the parent's standard error, and a pipe
// as its standard output. Each handle is released by WaitChildProcess.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct ChildRecord;
using ChildHandle = ChildRecord*;

// Starts program with these arguments (not counting the program itself).
// nullptr, with the system's reason in *error, when it cannot start.
ChildHandle StartChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                              std::string* error);

// Reads up to size bytes of the child's output: the number read, 0 once
// the child has closed it.
int ReadChildOutput(ChildHandle child, char* buffer, int size);

// Waits for the child to end and releases the handle: its exit status, or
// -1 when it did not end normally.
int WaitChildProcess(ChildHandle child);

// The file of the running program, for starting another copy of it.
std::string RunningProgramPath();

}  // namespace platform
