/*
 * Opens a pseudo-terminal of a given size and plays the user at its master side: it types bytes,
 * collects output, changes the size or hangs up.
 */
#include "support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

Pty::Pty(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
    master_ = slave_ = -1;
    return;
  }
  // The streams get duplicates, so closing them leaves slave_ open for its own close.
  out_ = fdopen(dup(slave_), "w");
  in_ = fdopen(dup(slave_), "r");
}

Pty::~Pty() {
  if (out_) fclose(out_);
  if (in_) fclose(in_);
  if (slave_ >= 0) close(slave_);
  if (master_ >= 0) close(master_);
}

void Pty::setSize(int rows, int cols) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

std::string Pty::drain(int quietMs, int firstMs) {
  std::string out;
  char buf[4096];
  for (;;) {
    pollfd p{master_, POLLIN, 0};
    // Once something has arrived, the shorter quiet time applies to each further wait.
    if (poll(&p, 1, out.empty() ? firstMs : quietMs) <= 0) break;
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

void Pty::type(std::string_view bytes) {
  // A write may take only part of the bytes, so the rest is tried again.
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void Pty::hangUp() {
  if (master_ >= 0) close(master_);
  // Marks the side as closed, so the destructor does not close it twice.
  master_ = -1;
}
