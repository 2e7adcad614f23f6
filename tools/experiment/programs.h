#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rechtecke {

// A program that comes with this one: beside it when installed, or in its
// own folder of a build tree (tools/<folder>/<name>). None when neither
// holds an executable file.
std::optional<std::string> CompanionProgram(const std::string& name, const std::string& folder);

// How RunProgram starts a program: in which folder, with which variables
// added to this program's environment, and the file its output (stdout and
// stderr together) is appended to; none keeps this program's.
struct TProgramRun {
  std::string Folder;
  std::vector<std::string> Environment;  // NAME=VALUE
  std::optional<std::string> Output;
};

// Runs args[0] (looked up on the PATH when it has no '/') with args and
// waits for it. Returns its exit code, 128 + the signal that killed it, or
// 127 when it cannot be started. No shell sees the arguments.
int RunProgram(const std::vector<std::string>& args, const TProgramRun& how = {});

// What RunProgram's result says, for a message: "exited with 3", "was
// killed by signal 9".
std::string ExitText(int code);

}  // namespace rechtecke
