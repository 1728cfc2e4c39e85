// One run of the program: ask for a pack, check its header, ask for a folder, write every entry.
//
// Expected ends (a cancelled dialog, a pack that cannot be opened, an inconsistent header) return
// 0. A pack that ends too early or a write that fails throws StreamError out of the run.
#pragma once

#include <optional>

#include "pack/pack_header.h"
#include "platform/dialogs.h"
#include "platform/file_stream.h"
#include "platform/output_folder.h"

namespace unzrp {

inline constexpr const char* OPEN_TITLE = "Open QUARN1.ZRP";
inline constexpr const char* FOLDER_TITLE = "Select folder to extract files to...";

int RunExtraction(Dialogs& dialogs);

// Writes entries 0 .. entryCount-1 of a consistent header beneath `folder`, reading their data
// back to back from `pack`, which stands at the end of the header. An entry that cannot be
// created (a ".." component, a missing subfolder, a path that leads out of the folder, the file
// `packFile` itself, ...) is skipped and its bytes are passed over.
void ExtractEntries(InputStream& pack, const PackHeader& header, OutputFolder& folder,
                    std::optional<FileId> packFile);

}  // namespace unzrp
