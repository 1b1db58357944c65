// The module Nemo loads from its extension folder.
#include <libnemo-extension/nemo-extension-types.h>
#include <libnemo-extension/nemo-file-info.h>
#include <libnemo-extension/nemo-info-provider.h>

#include "finder_extension/FileManagerModule.h"

namespace quillet {

struct Nemo {
  using Provider = NemoInfoProvider;
  using ProviderInterface = NemoInfoProviderInterface;
  using FileInfo = NemoFileInfo;
  using Handle = NemoOperationHandle;
  using Result = NemoOperationResult;
  // updateFileInfo returns this on every path, even for a null file or URI, so no request is left
  // open.
  static constexpr Result kComplete = NEMO_OPERATION_COMPLETE;
  static constexpr const char* kProviderTypeName = "QuilletNemoBadgeProvider";
  // The macro expands to a function call, so the type is looked up when initialize runs, not while
  // the library's statics are set up.
  static GType infoProviderType() { return NEMO_TYPE_INFO_PROVIDER; }
  static char* getURI(FileInfo* f) { return nemo_file_info_get_uri(f); }
  static void addEmblem(FileInfo* f, const char* emblem) { nemo_file_info_add_emblem(f, emblem); }
  static void invalidate(FileInfo* f) { nemo_file_info_invalidate_extension_info(f); }
};

using NemoModule = FileManagerModule<Nemo>;

}  // namespace quillet

extern "C" {
// C linkage keeps the three names unmangled, because Nemo looks them up by name.
G_MODULE_EXPORT void nemo_module_initialize(GTypeModule* module) { quillet::NemoModule::initialize(module); }
G_MODULE_EXPORT void nemo_module_list_types(const GType** types, int* count) { quillet::NemoModule::listTypes(types, count); }
// Destroys the core, which ends its bus subscription and drops its weak references to file infos.
G_MODULE_EXPORT void nemo_module_shutdown(void) { quillet::NemoModule::shutdown(); }
}
