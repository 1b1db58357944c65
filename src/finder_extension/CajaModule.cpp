// The module Caja loads from its extension folder.
#include <libcaja-extension/caja-extension-types.h>
#include <libcaja-extension/caja-file-info.h>
#include <libcaja-extension/caja-info-provider.h>

#include "finder_extension/FileManagerModule.h"

namespace quillet {

// Binds the shared FileManagerModule template to Caja: the template takes the types, constants and
// static functions it needs from here, so the choice of file manager is made at compile time.
struct Caja {
  using Provider = CajaInfoProvider;
  using ProviderInterface = CajaInfoProviderIface;
  using FileInfo = CajaFileInfo;
  using Handle = CajaOperationHandle;
  using Result = CajaOperationResult;
  static constexpr Result kComplete = CAJA_OPERATION_COMPLETE;
  // GObject type names must be unique within a process.
  static constexpr const char* kProviderTypeName = "QuilletCajaBadgeProvider";
  static GType infoProviderType() { return CAJA_TYPE_INFO_PROVIDER; }
  // The string is newly allocated, and the caller must release it with g_free().
  static char* getURI(FileInfo* f) { return caja_file_info_get_uri(f); }
  static void addEmblem(FileInfo* f, const char* emblem) { caja_file_info_add_emblem(f, emblem); }
  static void invalidate(FileInfo* f) { caja_file_info_invalidate_extension_info(f); }
};

using CajaModule = FileManagerModule<Caja>;

}  // namespace quillet

extern "C" {
// Caja looks these three functions up by name, so they need C linkage and must be exported.
G_MODULE_EXPORT void caja_module_initialize(GTypeModule* module) { quillet::CajaModule::initialize(module); }
G_MODULE_EXPORT void caja_module_list_types(const GType** types, int* count) { quillet::CajaModule::listTypes(types, count); }
G_MODULE_EXPORT void caja_module_shutdown(void) { quillet::CajaModule::shutdown(); }
}
