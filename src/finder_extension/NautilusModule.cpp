// The module Nautilus loads from its extension folder.
#include <gio/gio.h>
#include <glib-object.h>
extern "C" {
// Nautilus declares its module entry points outside any extern "C" block.
#include <nautilus-extension.h>
}

#include "finder_extension/FileManagerModule.h"

namespace quillet {

// FileManagerModule reaches Nautilus through these names alone, so a member renamed or dropped
// here stops the template from compiling.
struct Nautilus {
  using Provider = NautilusInfoProvider;
  using ProviderInterface = NautilusInfoProviderInterface;
  using FileInfo = NautilusFileInfo;
  using Handle = NautilusOperationHandle;
  using Result = NautilusOperationResult;
  static constexpr Result kComplete = NAUTILUS_OPERATION_COMPLETE;
  // GType names are unique within a process, so the provider needs a name that no other registered
  // type uses.
  static constexpr const char* kProviderTypeName = "QuilletNautilusBadgeProvider";
  static GType infoProviderType() { return NAUTILUS_TYPE_INFO_PROVIDER; }
  // The returned string belongs to the caller; updateFileInfo releases it with g_free.
  static char* getURI(FileInfo* f) { return nautilus_file_info_get_uri(f); }
  static void addEmblem(FileInfo* f, const char* emblem) { nautilus_file_info_add_emblem(f, emblem); }
  static void invalidate(FileInfo* f) { nautilus_file_info_invalidate_extension_info(f); }
};

using NautilusModule = FileManagerModule<Nautilus>;

}  // namespace quillet

extern "C" {
G_MODULE_EXPORT void nautilus_module_initialize(GTypeModule* module) { quillet::NautilusModule::initialize(module); }
// Hands out a pointer to the template's static type id, which is 0 until
// nautilus_module_initialize has registered the provider.
G_MODULE_EXPORT void nautilus_module_list_types(const GType** types, int* count) {
  quillet::NautilusModule::listTypes(types, count);
}
G_MODULE_EXPORT void nautilus_module_shutdown(void) { quillet::NautilusModule::shutdown(); }
}
