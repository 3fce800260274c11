// The logon window of PASS_(1): who is at the keyboard, by name and password.
//
// Window: 7 rows by 55 columns at row 8, column 15, white on blue, double frame,
// with a one-column shadow on the right and below; " Logon " in black on cyan in
// the top border at its column 24; "Name" (row 3) and "Password" (row 4) at
// column 4 in light cyan, a line at column 12 beside them; the name field at row
// 3, column 13, 40 characters; the password area at row 4, column 13, 8
// characters, black on light grey. Fields: 1 an invisible leaving point, 2 the
// name, 3 an invisible completion point. Help topics: LOGON (the window), LOGON1
// (the name), LOGON2 (the password, F1 while typing it).
//
// The rules:
//  - RejectKey anywhere ends the program with exit code 0 (the user chose not
//    to log on); so does Esc on the leaving point.
//  - The name: the master logon name (Mem.MasterLogon, any case) asks for the
//    master logon's password, which the administrator sets (zeph-data user
//    master); without one it is refused like an unknown name. Any other
//    name is split into first and last name (data/records_user_name.h) and
//    looked up in USER_. Refused, with a beep and one failure counted: a name
//    longer than the name fields, a name that is not there, a record numbered 0
//    or below (reserved: 0 nobody, -1 the master logon), a user without a
//    password.
//  - The password is read key by key and never shown: one Mem.PasswordMask per
//    typed character in the password area (at most its 8 columns), the cursor
//    after them. Characters 33 to 127 are typed (small letters as capitals, at
//    most 32); Backspace takes the last one back; Esc and Up go back to the
//    name; Enter compares the whole typed text with the user's password hash. A
//    password another program wrote in the clear in U_.PASSWORD counts only while
//    the user has no hash; the logon that matches it stores its hash and blanks
//    the field. The typed text is wiped from memory after every comparison.
//  - One failure count for the whole logon, names and passwords together, never
//    set back: at Mem.LogonTries failures "Access denied!" and exit code 1.
//  - A match sets Mem.User to the user's number (-1 for the master logon) and
//    the window closes, giving back the screen under it.
#pragma once

namespace zeph {

constexpr int kLogonRow = 8, kLogonCol = 15, kLogonRows = 7, kLogonCols = 55;

// Runs the window until somebody has logged on; otherwise ends the program.
// USER_ must exist (the caller has checked).
void logonWindow();

}  // namespace zeph
