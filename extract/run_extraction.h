// One run of the program: ask for a pack, check its header, ask for a folder, write every entry.
//
// Expected ends (a cancelled dialog, a pack that cannot be opened, an inconsistent header) return
// 0. A pack that ends too early or a write that fails throws StreamError out of the run.
#pragma once

#include "platform/dialogs/dialogs.h"

namespace unzrp {

inline constexpr const char* OPEN_TITLE = "Open QUARN1.ZRP";
inline constexpr const char* FOLDER_TITLE = "Select folder to extract files to...";

class RunReport;

// `report`, where given, shows how the writing goes (extract/run_report.h), and outlives the run
// so that a failure's message can list what was skipped before it.
int RunExtraction(Dialogs& dialogs, RunReport* report = nullptr);

}  // namespace unzrp
