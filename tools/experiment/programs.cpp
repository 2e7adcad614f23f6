/*
 * Finds sibling executables and runs child programs without a shell. RunProgram lays out arguments
 * and environment in local vectors, spawns the child with its output and folder set by file
 * actions, and blocks until it ends. The outcome is folded into one int that ExitText turns back
 * into words, so both must keep the same meaning for 127 and for codes above 128.
 */
#include "programs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace rechtecke {

namespace fs = std::filesystem;

std::optional<std::string> CompanionProgram(const std::string& name, const std::string& folder) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  for (const fs::path& candidate :
       {self.parent_path() / name, self.parent_path().parent_path() / folder / name}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return std::nullopt;
}

int RunProgram(const std::vector<std::string>& args, const TProgramRun& how) {
  std::vector<std::string> owned(args);
  std::vector<char*> argv;
  argv.reserve(owned.size() + 1);
  // The pointers lead into owned, which must stay unchanged until the spawn.
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);

  // This program's environment, a variable given in how replacing its own.
  std::vector<std::string> variables(how.Environment);
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string_view entry(*v);
    // The name keeps its '=', so a given PATH=/x replaces PATH=/bin but leaves PATHEXT=y alone.
    const std::string_view name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& given : how.Environment) replaced = replaced || given.starts_with(name);
    if (!replaced) variables.emplace_back(entry);
  }
  std::vector<char*> envp;
  envp.reserve(variables.size() + 1);
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (how.Output) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, how.Output->c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // After the output is opened: its path is taken from this program's folder.
  if (!how.Folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, how.Folder.c_str());
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns an error number, and then there is no child to wait for.
  if (started != 0) return 127;
  int status = 0;
  // A signal to this process can interrupt the wait, which is then repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Signal 9 becomes 137, and ExitText takes the 128 off again.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}

std::string ExitText(int code) {
  if (code > 128) return "was killed by signal " + std::to_string(code - 128);
  if (code == 127) return "could not be started";
  return "exited with " + std::to_string(code);
}

}  // namespace rechtecke
