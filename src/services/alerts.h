// The alerted key sets of tables, forms and menus, the program-wide key
// substitutions, and the one-shot cursor stop.
//
// Guarantees:
//  - Each ...ALERT_ procedure first clears every alerted key (the alerts are
//    program-wide, runtime/accept.h), then alerts exactly its set (ranges
//    inclusive):
//      TABLEALERT_  258-260, 263-267, 270-3596; with upDown also 262 and 269.
//      FORMALERT_   273-282, 284, 288, 290-603, 605-3596; with alertUp also 262;
//                   with alertTab also 259 and 276.
//      MENUALERT_   258, 260, 263-264, 267, 270-275, 277-3596; with leftRight
//                   also 265 and 266.
//    Keys outside the set stay with the field editor or the menu field.
//  - EXTRAKEYS_ keeps at most one substitution of each kind in force: a new call
//    for a kind first removes the previous one (Keys.AcceptInForce and its
//    companions remember them), then, for a key other than 0, makes the keyboard
//    deliver that key as AcceptKey, RejectKey or Esc (256). An omitted argument
//    leaves its kind as it is.
//  - HOTSTOP_ acts only while Mem.HotStop is not 0, and clears it once it has
//    placed the cursor.
#pragma once
#include <cstdint>
#include <optional>

#include "runtime/accept.h"

void TABLEALERT_(uint8_t upDown);
void FORMALERT_(uint8_t alertUp, uint8_t alertTab);
void MENUALERT_(uint8_t leftRight);

void EXTRAKEYS_(std::optional<int16_t> acceptAlias = std::nullopt,
                std::optional<int16_t> rejectAlias = std::nullopt,
                std::optional<int16_t> escAlias = std::nullopt);

// HOTSTOP_, before each ACCEPT of a table or form: with Mem.HotStop = n not 0,
//  - when ACCEPT last ended on field n, field n is selected again (the cursor
//    stops there);
//  - when it ended beyond n, field n is selected;
//  - when it ended before n and ACCEPT would start next on that field or an
//    earlier one (the cursor moved back), the current field and then that field
//    are selected (the stop is given up);
// and in these three cases Mem.HotStop becomes 0. Otherwise it stays set.
void HOTSTOP_(rt::ScreenForm& screen);
