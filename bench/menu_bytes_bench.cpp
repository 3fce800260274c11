// The real main menu on the real terminal backend, into a pseudo-terminal
// (TERM=xterm-256color), and the program's start-up cost:
//   bytes first_paint    ZEPH from a blank terminal to the drawn main menu
//   bytes bar_move       the bar moved by one choice (target <= 120: never a repaint)
//   bytes bar_move_back  and back
//   bytes yesno_open     a PAUSEYN_ question opened over the menu
//   bytes yesno_close    and answered (the menu given back)
//   bytes full_repaint   the peer: the same screen sent again from scratch
//   ms startup_cpu       CPU time of the real `zeph` from exec to the drawn menu
//                        (and its exit on Esc), the median of several runs
//   ms less_startup_cpu  the peer: `less` on a short file, to its first screen and out
// and `ratio` lines against the targets and the peers.
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <string>
#include <vector>

#include "data/records.h"
#include "services/globals.h"
#include "services/procedures.h"
#include "program/zeph.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/record_file.h"
#include "runtime/screen.h"
#include "runtime/terminal.h"
#include "runtime/terminal_screen.h"
#include "services/prompts.h"
#include "support/pty.h"

namespace {

namespace fs = std::filesystem;

// A company with nothing but its heading (what the menu reads).
bool makeCompany(const std::string& root) {
  rt::setDriveRoot(root);
  rt::FileDef def = data::controlDef();
  def.creatable = true;   // the program may not create CONTROL; the data tool does
  ControlRecord rec;
  rt::RecordFile file(def, rec);
  fs::create_directories(fs::path(rt::resolvePath(def)).parent_path());
  file.create();
  rec.clear();
  rec.HEADING = "Demo Company";
  file.add();
  file.close();
  return rt::errorCode() == 0;
}

// Keys for the menu; before handing each one out it notes what the terminal
// received since the previous wait (the screen is flushed before every wait).
class MeasuringKeys : public rt::KeySource {
 public:
  MeasuringKeys(Pty& pty, std::deque<int> keys) : pty_(pty), keys_(std::move(keys)) {}
  int readKey(int) override {
    sizes.push_back(pty_.drain().size());
    if (keys_.empty()) return rt::key::Esc;
    const int k = keys_.front();
    keys_.pop_front();
    return k;
  }
  std::vector<size_t> sizes;

 private:
  Pty& pty_;
  std::deque<int> keys_;
};

void askYesNo() { PAUSEYN_("Update the balances of every vendor?"); }

double cpuMsOfChildren() {
  rusage ru{};
  getrusage(RUSAGE_CHILDREN, &ru);
  return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 +
         (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
}

// CPU milliseconds of `argv` in a fresh 80x25 pty until its screen shows `ready`,
// then `quit` typed and the process reaped. Negative when it never got there.
double startupCpuMs(const std::vector<std::string>& argv, const std::string& ready,
                    const std::string& quit, const std::string& dir) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  int master = -1;
  const double before = cpuMsOfChildren();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  std::string seen;
  bool got = false;
  char buf[4096];
  for (int waited = 0; waited < 5000 && !got;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) {
      waited += 50;
      continue;
    }
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    got = seen.find(ready) != std::string::npos;
  }
  if (got) {
    usleep(50 * 1000);   // past the lone-Esc pause of the decoder before the key
    if (write(master, quit.data(), quit.size()) < 0) got = false;
  } else {
    kill(pid, SIGKILL);
  }
  // Keep reading so the child never blocks on a full terminal while it ends.
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) break;
    if (read(master, buf, sizeof buf) <= 0) break;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return got ? cpuMsOfChildren() - before : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / ("zeph-menu-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  if (!makeCompany(dir.string())) {
    std::fprintf(stderr, "cannot make the company: %s\n", rt::errorText().c_str());
    return 1;
  }
  fs::current_path(dir);

  // In this process: the real ZEPH and APMENU on the terminal backend.
  {
    Pty pty;
    std::string why;
    auto backend = rt::TerminalScreen::start(pty.slaveOut(), "xterm-256color", &why);
    if (!pty.ok() || !backend) {
      std::fprintf(stderr, "cannot start the terminal backend: %s\n", why.c_str());
      return 1;
    }
    rt::TerminalScreen* terminal = backend.get();
    rt::setScreen(std::make_unique<rt::Screen>(std::move(backend)));
    pty.drain();   // the screen's own start-up

    zeph::overrideProcedure("VENDOR", askYesNo);
    Mem.IdleOn = 0;   // no clock: only the changes measured reach the terminal
    auto keys = std::make_unique<MeasuringKeys>(
        pty, std::deque<int>{rt::key::Right, rt::key::Left, rt::key::Enter, rt::key::Enter,
                             rt::key::Esc});
    MeasuringKeys* measured = keys.get();
    rt::keyboard().setSource(std::move(keys));
    ZEPH();
    terminal->resized();
    const size_t repaint = pty.drain().size();
    const std::vector<size_t>& s = measured->sizes;
    if (s.size() < 5) {
      std::fprintf(stderr, "the menu waited %zu times, expected 5\n", s.size());
      return 1;
    }
    std::printf("bytes first_paint %zu\n", s[0]);
    std::printf("bytes bar_move %zu\n", s[1]);
    std::printf("bytes bar_move_back %zu\n", s[2]);
    std::printf("bytes yesno_open %zu\n", s[3]);
    std::printf("bytes yesno_close %zu\n", s[4]);
    std::printf("bytes full_repaint %zu\n", repaint);
    std::printf("ratio bar_move_to_target %.3f\n", static_cast<double>(s[1]) / 120.0);
    std::printf("ratio bar_move_to_full_repaint %.3f\n",
                static_cast<double>(s[1]) / static_cast<double>(repaint));
    std::printf("ratio yesno_open_close_to_full_repaint %.3f\n",
                static_cast<double>(s[3] + s[4]) / static_cast<double>(repaint));
    zeph::overrideProcedure("VENDOR", nullptr);
    rt::setScreen(nullptr);
  }

  // The real program from exec to its menu, against less to its first screen.
  const std::string zeph = std::string(ZEPH_BUILD_DIR) + "/zeph";
  const std::string text = (dir / "short.txt").string();
  std::ofstream(text) << "one\ntwo\nthree\n";
  const bool havePeer = access("/usr/bin/less", X_OK) == 0;
  if (!havePeer) std::printf("# /usr/bin/less is not installed: no start-up peer\n");
  std::vector<double> ours, peer;
  for (int i = 0; i < 7; ++i) {
    ours.push_back(startupCpuMs({zeph, "--root", dir.string()}, "Enter To Select", "\x1b", dir.string()));
    if (havePeer) peer.push_back(startupCpuMs({"/usr/bin/less", text}, "three", "q", dir.string()));
  }
  const double z = median(ours), l = median(peer);
  std::printf("ms startup_cpu %.2f\n", z);
  if (havePeer) std::printf("ms less_startup_cpu %.2f\n", l);
  if (z > 0 && l > 0) std::printf("ratio startup_cpu_vs_less %.3f\n", z / l);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  return z > 0 ? 0 : 1;
}
