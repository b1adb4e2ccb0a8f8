#pragma once

#include "recoverykeeper.h"
#include "windowdialogs.h"

namespace planhost {

// At the start of a visible instance: reports a recovery folder that cannot
// be used, then offers the projects an earlier run left unsaved and does
// what the user answers. Only copies that read whole are offered; the others
// are reported together in one message; nothing here stops the start.
void offerRecoveredProjects(RecoveryKeeper &keeper, WindowDialogs &dialogs, QWidget *parent = nullptr);

} // namespace planhost
