// RANDOMFILE_: the temporary file a screen report is written to, "$TR" and five
// digits and ".TMP" in the current directory, which the stations share.
//
// A name is reserved, not just drawn: the file is created exclusively (empty),
// so no two stations can ever be given the same name, and a station never
// writes over or deletes another's screen report. A number whose file exists
// already is replaced by another, at most kRandomFileTries times. The names
// this station reserved are remembered, so that it removes only its own.
#pragma once
#include <functional>
#include <string>
#include <string_view>

inline constexpr int kRandomFileTries = 200;

// A fresh reserved name such as "$TR48213.TMP". Empty when none could be
// reserved, with the last error set (80 FILE EXISTS when every try found its
// name taken, else the system's reason): the run must not go on without it.
std::string RANDOMFILE_();

// Whether `name` is a reservation of this station that still stands (the file
// has not been released or removed through releaseRandomFile).
bool isRandomFileReserved(std::string_view name);

// Removes a reservation of this station: the file (used or not) and the
// remembrance of it. A name this station did not reserve is left alone and
// gives false, as does one already gone.
bool releaseRandomFile(std::string_view name);

// The numbers RANDOMFILE_ draws (10000..99999, uniformly at random as shipped);
// a test puts its own sequence in, an empty function restores the random one.
void setRandomFileDraw(std::function<int()> draw);
