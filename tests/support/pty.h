// A pseudo-terminal for tests and benchmarks: the program side (slave) as file
// descriptors and FILE streams, the terminal side (master) to read
// what the program sent and to type bytes at it.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

class Pty {
 public:
  Pty(int rows = 25, int cols = 80);
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0; }
  int slaveFd() const { return slave_; }
  FILE* slaveOut() const { return out_; }
  FILE* slaveIn() const { return in_; }

  // Changes the window size (the program gets SIGWINCH when it is the terminal's
  // foreground process; tests call the resize handling themselves).
  void setSize(int rows, int cols);
  // Everything the program sent: waits up to `firstMs` for the first byte, then
  // reads until nothing more came for `quietMs`.
  std::string drain(int quietMs = 30, int firstMs = 200);
  // Closes the terminal side: the program's reads fail as on a hang-up.
  void hangUp();
  // Bytes typed at the program.
  void type(std::string_view bytes);

 private:
  int master_ = -1, slave_ = -1;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
};
