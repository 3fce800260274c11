/*
 * Sends the form to field Mem.HotStop once entry has reached it, then clears it; while entry moves
 * forward below it, the stop stays pending.
 */
#include "services/alerts.h"
#include "services/globals.h"

void HOTSTOP_(rt::ScreenForm& screen) {
  const int stop = Mem.HotStop;
  if (stop == 0) return;
  const int ended = screen.field();
  if (ended == stop) {
    screen.select(stop);
  } else if (ended > stop) {
    screen.select(stop);
  } else if (screen.nextField() <= ended) {
    const int next = screen.nextField();
    screen.select(ended);
    screen.select(next);
  } else {
    return;
  }
  Mem.HotStop = 0;
}
