// Runs the built zeph-data in a directory of its own, for the tool's tests.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tooltest {

namespace fs = std::filesystem;

struct Result {
  int exitCode = -1;
  std::string out, err;
};

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void writeFile(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// A fresh directory, removed afterwards; zeph-data runs with it as the current
// directory (so the logon and tag files land there) and as --root.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "zeph-data-test-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

  // zeph-data ARGS --root DIR, with `input` on stdin.
  Result run(std::vector<std::string> args, const std::string& input = "") const {
    args.push_back("--root");
    args.push_back(path_.string());
    return runIn(path_, args, input);
  }

  // `stderrFd` >= 0: the program's stderr goes there (a terminal, say) instead.
  static Result runIn(const fs::path& cwd, const std::vector<std::string>& args,
                      const std::string& input, int stderrFd = -1) {
    fs::path io = cwd / ".io";
    fs::create_directories(io);
    writeFile(io / "in", input);
    std::string tool = std::string(ZEPH_BUILD_DIR) + "/zeph-data";
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      int in = open((io / "in").c_str(), O_RDONLY);
      int out = open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(out, 1);
      dup2(stderrFd >= 0 ? stderrFd : err, 2);
      std::vector<char*> argv{tool.data()};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(tool.c_str(), argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Result r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = readFile(io / "out");
    r.err = readFile(io / "err");
    fs::remove_all(io);
    return r;
  }

 private:
  fs::path path_;
};

}  // namespace tooltest
