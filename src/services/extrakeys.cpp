#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "services/alerts.h"
#include "services/globals.h"

namespace {
// One kind of substitution: undo the alias in force, then put the new one in.
void replaceAlias(int16_t& inForce, std::optional<int16_t> alias, int target) {
  if (!alias) return;
  if (inForce != 0) {
    rt::keyboard().removeSubstitution(inForce);
    inForce = 0;
  }
  if (*alias != 0) {
    rt::keyboard().substitute(*alias, target);
    inForce = *alias;
  }
}
}  // namespace

void EXTRAKEYS_(std::optional<int16_t> acceptAlias, std::optional<int16_t> rejectAlias,
                std::optional<int16_t> escAlias) {
  replaceAlias(Keys.AcceptInForce, acceptAlias, AcceptKey);
  replaceAlias(Keys.RejectInForce, rejectAlias, RejectKey);
  replaceAlias(Keys.EscInForce, escAlias, rt::key::Esc);
}
