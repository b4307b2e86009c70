#pragma once
#include <string>

// Taking over the terminal. The program owns rows firstRow..25 of the screen;
// they are shown on the terminal's last lines. endSession clears them, puts the
// cursor back where it was and restores every terminal mode. It is also done
// on the fatal signals and at normal exit.
namespace platform {

struct SessionResult {
  bool ok = false;
  std::string error; // one line for standard error when !ok
};

SessionResult startSession(int firstRow);
void endSession();

// True while a session runs.
bool sessionActive();

} // namespace platform
