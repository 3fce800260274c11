// ZEPH, the main procedure: the program runs while it runs. In order it puts the
// procedure table and the access records' reader in force
// (program/procedure_table.h, program/logon_files.h), blanks the screen in
// light grey on black, names the help file "HELP.HLP" (and makes F1 show it:
// services/help_window.h), gives the tag file the data files' share mode, runs
// the start-up pass over the files (G_OPENFILES: nothing as shipped), puts the
// key aliases in force (F10 as AcceptKey, Esc as RejectKey, keypad "*" as Esc),
// switches the logon and access checks on when the company has them on (CONTROL,
// program/logon_files.h), logs on (PASS_(1): asks nothing while they are off),
// installs IDLE_ to run every
// Mem.IdleSeconds while the program waits for a key (when Mem.IdleOn), and runs
// the main menu. When the menu is left it deletes the tags this station owns as
// a station (ENDTAGS_, tags/tags.h) and returns; a fatal error ends the
// program from inside (CHKERR, GODOS) with exit code 1.
#pragma once

void ZEPH();
