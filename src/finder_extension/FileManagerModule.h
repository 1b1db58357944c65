#pragma once

#include <dlfcn.h>
#include <gio/gio.h>
#include <gmodule.h>
#include <memory>
#include <string>

#include "finder_extension/FinderSync.h"

namespace quillet {

// One file manager's module around the shared core: the info provider type registered in the
// file manager's type module, and the three entry points every one of them calls. `FM` names the
// file manager's own types and functions (see NautilusModule.cpp and its siblings).
//
// The file managers ask for badges and hand out file infos on their main thread only, so the
// module's state is one core, made at initialisation and dropped at shutdown.
template <class FM>
class FileManagerModule {
 public:
  static void initialize(GTypeModule* module) {
    static const GTypeInfo info = {
        sizeof(GObjectClass), nullptr, nullptr, nullptr, nullptr, nullptr, sizeof(GObject), 0, nullptr, nullptr};
    static const GInterfaceInfo provider = {&FileManagerModule::initProvider, nullptr, nullptr};
    providerType_ = g_type_module_register_type(module, G_TYPE_OBJECT, FM::kProviderTypeName, &info, GTypeFlags(0));
    g_type_module_add_interface(module, providerType_, FM::infoProviderType(), &provider);

    FinderSync::Settings settings = FinderSync::defaultSettings();
    settings.modulePath = modulePath();
    // Only reads the list: the file manager's lookups are not ready while modules initialise.
    core_ = std::make_unique<FinderSync>(FinderSync::FileInfoCalls{&FileManagerModule::invalidate}, std::move(settings));
  }

  static void listTypes(const GType** types, int* count) {
    *types = &providerType_;
    *count = 1;
  }

  static void shutdown() { core_.reset(); }

  static FinderSync* core() { return core_.get(); }

 private:
  static void initProvider(gpointer iface, gpointer) {
    auto* provider = static_cast<typename FM::ProviderInterface*>(iface);
    provider->update_file_info = &FileManagerModule::updateFileInfo;
    provider->cancel_update = &FileManagerModule::cancelUpdate;
  }

  static typename FM::Result updateFileInfo(typename FM::Provider*, typename FM::FileInfo* file, GClosure*,
                                            typename FM::Handle** handle) {
    if (handle) *handle = nullptr;
    if (!core_ || !file) return FM::kComplete;
    gchar* uri = FM::getURI(file);
    if (!uri) return FM::kComplete;
    const std::string_view badge = core_->requestBadgeIdentifierForURL(G_OBJECT(file), uri);
    g_debug("update_file_info %s: %s", uri, badge.empty() ? "no badge" : FinderSync::kBadgeIdentifier);
    if (!badge.empty()) FM::addEmblem(file, FinderSync::kEmblem);
    g_free(uri);
    return FM::kComplete;
  }

  // Every answer is given at once, so there is never an update in progress to cancel.
  static void cancelUpdate(typename FM::Provider*, typename FM::Handle*) {}

  static void invalidate(GObject* info) { FM::invalidate(reinterpret_cast<typename FM::FileInfo*>(info)); }

  static std::string modulePath() {
    Dl_info where{};
    if (dladdr(reinterpret_cast<void*>(&FileManagerModule::initialize), &where) && where.dli_fname) return where.dli_fname;
    return "(unknown)";
  }

  static inline GType providerType_ = 0;
  static inline std::unique_ptr<FinderSync> core_;
};

}  // namespace quillet
