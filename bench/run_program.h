// Running a peer program (or our own tool) from a benchmark as a process of its
// own: its stdout goes to a file or to /dev/null, its stdin may come from a file,
// and the system's accounting of the finished process is kept.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

struct Run {
  bool ok = false;       // exited with 0
  double wallSeconds = 0;
  double peakMiB = 0;    // its largest resident size
};

// Runs `args` (found on PATH) and waits. `out`/`in`: files for stdout and stdin
// (empty: /dev/null).
inline Run runMeasured(const std::vector<std::string>& args, const std::string& out = {},
                       const std::string& in = {}) {
  Run r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int o = open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int i = open(in.empty() ? "/dev/null" : in.c_str(), O_RDONLY);
    if (o < 0 || i < 0) _exit(126);
    dup2(o, 1);
    dup2(i, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) return r;
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakMiB = static_cast<double>(ru.ru_maxrss) / 1024.0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// Runs `args` with stdout to /dev/null; true when it exited with 0.
inline bool runQuiet(const std::vector<std::string>& args) { return runMeasured(args).ok; }

}  // namespace bench
