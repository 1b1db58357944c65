// Each file manager's module loaded for real, as the file manager loads it: opened with GModule,
// initialised with a type module, its provider asked about fake file infos that implement the
// file manager's own file-info interface. The lists come from the application's own writer and
// the change signal over the session bus of the test run.
// GLib's headers come before Qt's, whose "signals" keyword would clash with them.
#include <gio/gio.h>
#include <glib-object.h>
#include <gmodule.h>
extern "C" {
#include <nautilus-extension.h>
}
#include <libcaja-extension/caja-file-info.h>
#include <libcaja-extension/caja-info-provider.h>
#include <libnemo-extension/nemo-file-info.h>
#include <libnemo-extension/nemo-info-provider.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "platform/distributed/DBusDistributedCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "store/QuilletManager.h"
#include "support/TestSupport.h"

namespace quillet {
namespace {

// --- What the test needs of each file manager -------------------------------------------------

struct Nautilus {
  static constexpr const char* kModule = QUILLET_NAUTILUS_MODULE;
  static constexpr const char* kPrefix = "nautilus";
  static constexpr const char* kFakeName = "QuilletTestNautilusFile";
  using FileInfo = NautilusFileInfo;
  using FileInfoInterface = NautilusFileInfoInterface;
  static GType fileInfoType() { return NAUTILUS_TYPE_FILE_INFO; }
  static GType providerType() { return NAUTILUS_TYPE_INFO_PROVIDER; }
  static int update(GObject* provider, GObject* file, GClosure* done) {
    NautilusOperationHandle* handle = nullptr;
    return nautilus_info_provider_update_file_info(NAUTILUS_INFO_PROVIDER(provider), NAUTILUS_FILE_INFO(file), done, &handle);
  }
  static constexpr int kComplete = NAUTILUS_OPERATION_COMPLETE;
};

struct Nemo {
  static constexpr const char* kModule = QUILLET_NEMO_MODULE;
  static constexpr const char* kPrefix = "nemo";
  static constexpr const char* kFakeName = "QuilletTestNemoFile";
  using FileInfo = NemoFileInfo;
  using FileInfoInterface = NemoFileInfoInterface;
  static GType fileInfoType() { return NEMO_TYPE_FILE_INFO; }
  static GType providerType() { return NEMO_TYPE_INFO_PROVIDER; }
  static int update(GObject* provider, GObject* file, GClosure* done) {
    NemoOperationHandle* handle = nullptr;
    return nemo_info_provider_update_file_info(NEMO_INFO_PROVIDER(provider), NEMO_FILE_INFO(file), done, &handle);
  }
  static constexpr int kComplete = NEMO_OPERATION_COMPLETE;
};

struct Caja {
  static constexpr const char* kModule = QUILLET_CAJA_MODULE;
  static constexpr const char* kPrefix = "caja";
  static constexpr const char* kFakeName = "QuilletTestCajaFile";
  using FileInfo = CajaFileInfo;
  using FileInfoInterface = CajaFileInfoIface;
  static GType fileInfoType() { return CAJA_TYPE_FILE_INFO; }
  static GType providerType() { return CAJA_TYPE_INFO_PROVIDER; }
  static int update(GObject* provider, GObject* file, GClosure* done) {
    CajaOperationHandle* handle = nullptr;
    return caja_info_provider_update_file_info(CAJA_INFO_PROVIDER(provider), CAJA_FILE_INFO(file), done, &handle);
  }
  static constexpr int kComplete = CAJA_OPERATION_COMPLETE;
};

// --- A fake file info: what the file manager's own file object shows an extension -------------

struct FakeFile {
  GObject parent;
  char* uri;
  std::vector<std::string>* emblems;
  int invalidations;
};

void fakeFinalize(GObject* object) {
  auto* f = reinterpret_cast<FakeFile*>(object);
  g_free(f->uri);
  delete f->emblems;
  G_OBJECT_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(object)))->finalize(object);
}

template <class FM>
GType fakeFileType() {
  static const GType type = [] {
    const GType t = g_type_register_static_simple(
        G_TYPE_OBJECT, FM::kFakeName, sizeof(GObjectClass),
        [](gpointer cls, gpointer) { G_OBJECT_CLASS(cls)->finalize = &fakeFinalize; }, sizeof(FakeFile),
        [](GTypeInstance* instance, gpointer) { reinterpret_cast<FakeFile*>(instance)->emblems = new std::vector<std::string>; },
        GTypeFlags(0));
    static const GInterfaceInfo iface = {
        [](gpointer g_iface, gpointer) {
          auto* i = static_cast<typename FM::FileInfoInterface*>(g_iface);
          i->get_uri = [](typename FM::FileInfo* f) { return g_strdup(reinterpret_cast<FakeFile*>(f)->uri); };
          i->add_emblem = [](typename FM::FileInfo* f, const char* emblem) {
            reinterpret_cast<FakeFile*>(f)->emblems->push_back(emblem);
          };
          i->invalidate_extension_info = [](typename FM::FileInfo* f) { ++reinterpret_cast<FakeFile*>(f)->invalidations; };
        },
        nullptr, nullptr};
    g_type_add_interface_static(t, FM::fileInfoType(), &iface);
    return t;
  }();
  return type;
}

template <class FM>
struct File {
  explicit File(const QString& path) : object(static_cast<FakeFile*>(g_object_new(fakeFileType<FM>(), nullptr))) {
    object->uri = g_filename_to_uri(QFile::encodeName(path).constData(), nullptr, nullptr);
  }
  ~File() { g_object_unref(object); }
  File(const File&) = delete;
  GObject* gobject() const { return G_OBJECT(object); }
  FakeFile* object;
};

// --- The type module the file manager hands each module ---------------------------------------

// Always in use, as in the file manager, which never unloads a module once its types have
// instances; the module's entry points are called by the test itself.
GType testTypeModuleType() {
  static const GType type = g_type_register_static_simple(
      G_TYPE_TYPE_MODULE, "QuilletTestTypeModule", sizeof(GTypeModuleClass),
      [](gpointer cls, gpointer) {
        auto* c = G_TYPE_MODULE_CLASS(cls);
        c->load = [](GTypeModule*) -> gboolean { return TRUE; };
        c->unload = [](GTypeModule*) {};
      },
      sizeof(GTypeModule), nullptr, GTypeFlags(0));
  return type;
}

struct EntryPoints {
  GTypeModule* typeModule = nullptr;
  void (*initialize)(GTypeModule*) = nullptr;
  void (*listTypes)(const GType**, int*) = nullptr;
  void (*shutdown)() = nullptr;
};

// The module's lines, as GLib's structured log receives them.
std::vector<std::string>& moduleLog() {
  static std::vector<std::string> lines;
  return lines;
}

void captureModuleLog() {
  static const bool installed = [] {
    g_log_set_writer_func(
        [](GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
          std::string domain, message;
          for (gsize i = 0; i < count; ++i) {
            const std::string key = fields[i].key;
            if (fields[i].length >= 0) continue;  // only text fields
            if (key == "GLIB_DOMAIN") domain = static_cast<const char*>(fields[i].value);
            if (key == "MESSAGE") message = static_cast<const char*>(fields[i].value);
          }
          if (domain == "quillet-badges" && (level & G_LOG_LEVEL_MESSAGE)) moduleLog().push_back(message);
          return g_log_writer_default(level, fields, count, nullptr);
        },
        nullptr, nullptr);
    return true;
  }();
  (void)installed;
}

template <class FM>
class FileManagerModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus: run under scripts/test.sh (dbus-run-session)";
    ASSERT_TRUE(files_.isValid());
    captureModuleLog();
    moduleLog().clear();
    // Each test starts without a list, also when an earlier one in this process left its own.
    defaults_.removeObject(QLatin1String(QuilletManager::finderURLsKey));
    defaults_.synchronize();
    ASSERT_TRUE(QDir().mkpath(files_.filePath(QStringLiteral("Sub Dir"))));
    for (const char* name : {"a.txt", "b.txt"}) test::writeFile(files_.filePath(QLatin1String(name)), "x");

    module_ = entryPoints();
    ASSERT_NE(module_.typeModule, nullptr) << "cannot load " << FM::kModule << ": " << g_module_error();
  }

  void TearDown() override {
    if (provider_) g_object_unref(provider_);
    if (loaded_) module_.shutdown();
  }

  // The module opened once per process, as the file manager opens it; its types stay registered.
  static EntryPoints entryPoints() {
    static const EntryPoints module = []() -> EntryPoints {
      GModule* library = g_module_open(FM::kModule, GModuleFlags(G_MODULE_BIND_LAZY | G_MODULE_BIND_LOCAL));
      if (!library) return {};
      g_module_make_resident(library);
      gpointer init = nullptr, shutdown = nullptr, list = nullptr;
      const std::string prefix = FM::kPrefix;
      if (!g_module_symbol(library, (prefix + "_module_initialize").c_str(), &init) ||
          !g_module_symbol(library, (prefix + "_module_shutdown").c_str(), &shutdown) ||
          !g_module_symbol(library, (prefix + "_module_list_types").c_str(), &list)) {
        return {};
      }
      auto* typeModule = G_TYPE_MODULE(g_object_new(testTypeModuleType(), nullptr));
      g_type_module_set_name(typeModule, FM::kModule);
      g_type_module_use(typeModule);
      return {typeModule, reinterpret_cast<void (*)(GTypeModule*)>(init),
              reinterpret_cast<void (*)(const GType**, int*)>(list), reinterpret_cast<void (*)()>(shutdown)};
    }();
    return module;
  }

  // Initialises the module and makes its info provider.
  void load() {
    module_.initialize(module_.typeModule);
    loaded_ = true;
    const GType* types = nullptr;
    int count = 0;
    module_.listTypes(&types, &count);
    ASSERT_EQ(count, 1);
    ASSERT_TRUE(g_type_is_a(types[0], FM::providerType()));
    provider_ = G_OBJECT(g_object_new(types[0], nullptr));
  }

  // Asks for the file's info as the file manager does, with its emblems cleared first.
  std::vector<std::string> ask(File<FM>& file) {
    file.object->emblems->clear();
    GClosure* done = g_cclosure_new(G_CALLBACK(+[] {}), nullptr, nullptr);
    g_closure_ref(done);
    g_closure_sink(done);
    EXPECT_EQ(FM::update(provider_, file.gobject(), done), FM::kComplete);
    g_closure_unref(done);
    return *file.object->emblems;
  }

  // Runs the main loop until `done` holds, as the file manager's loop would.
  template <class Pred>
  bool waitFor(Pred done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  std::unique_ptr<QuilletManager> manager() {
    QuilletManager::Collaborators c;
    c.sharedDefaults = &defaults_;
    c.distributedCenter = &distributed_;
    c.notificationCenter = &center_;
    return std::make_unique<QuilletManager>(c);
  }
  QString path(const char* name) const { return files_.filePath(QLatin1String(name)); }

  QTemporaryDir files_;
  UserDefaults defaults_{QStringLiteral("group.com.quilletapp")};  // in $XDG_CONFIG_HOME, like the application's
  DBusDistributedCenter distributed_;
  NotificationCenter center_;
  EntryPoints module_;
  GObject* provider_ = nullptr;
  bool loaded_ = false;
};

using FileManagers = ::testing::Types<Nautilus, Nemo, Caja>;
class FileManagerNames {
 public:
  template <class FM>
  static std::string GetName(int) { return FM::kPrefix; }
};
TYPED_TEST_SUITE(FileManagerModuleTest, FileManagers, FileManagerNames);

TYPED_TEST(FileManagerModuleTest, BadgesListedFilesAndFollowsTheApplicationsChanges) {
  constexpr const char* editor = "org.gnome.gedit";
  auto quillets = this->manager();
  quillets->addURLtoStoreFor(QLatin1String(editor), this->path("a.txt"));
  quillets->addURLtoStoreFor(QLatin1String(editor), this->path("Sub Dir"));  // stored with a trailing "/"
  ASSERT_EQ(quillets->finderNoteURLs().size(), 2);

  this->load();
  if (::testing::Test::HasFatalFailure()) return;
  File<TypeParam> a(this->path("a.txt")), b(this->path("b.txt")), folder(this->path("Sub Dir"));
  EXPECT_EQ(this->ask(a), (std::vector<std::string>{"quillet"}));
  EXPECT_TRUE(this->ask(b).empty());
  EXPECT_EQ(this->ask(folder), (std::vector<std::string>{"quillet"}));

  // The application drops a.txt's note and gives b.txt one: each write is announced on the bus.
  quillets->removeURLfromStoreForNote(QLatin1String(editor), this->path("a.txt"));
  quillets->addURLtoStoreFor(QLatin1String(editor), this->path("b.txt"));
  ASSERT_TRUE(this->waitFor([&] { return a.object->invalidations >= 1 && b.object->invalidations >= 1; }))
      << "a.txt redrawn " << a.object->invalidations << " times, b.txt " << b.object->invalidations;
  EXPECT_EQ(a.object->invalidations, 1);
  EXPECT_EQ(b.object->invalidations, 1);
  EXPECT_EQ(folder.object->invalidations, 0);
  EXPECT_TRUE(this->ask(a).empty());
  EXPECT_EQ(this->ask(b), (std::vector<std::string>{"quillet"}));
  EXPECT_EQ(this->ask(folder), (std::vector<std::string>{"quillet"}));
}

// Whatever a file's name holds, the URL the application lists for it and the URI the file manager
// asks with name one file, however differently each side escapes it.
TYPED_TEST(FileManagerModuleTest, BadgesFilesWhateverCharactersTheirNamesHold) {
  const char* const names[] = {
      "brack[1].txt", "close]bracket.txt", "semi;colon.txt", "with space.txt", "\u00fcber.txt",
      "e\u0301te\u0301 NFD.txt", "emoji \U0001F600.txt", "100%.txt", "%25.txt", "hash#tag.txt", "what?.txt",
      "a&b.txt", "a+b.txt", "at@home.txt", "~tilde.txt", "$dollar.txt", "comma,here.txt", "a=b.txt", "it's.txt",
      "(paren).txt", "co:lon.txt", "back\\slash.txt", "caret^.txt", "{brace}.txt", "pipe|.txt", "<angle>.txt",
      "\"quoted\".txt", "Folder With Spaces", "Folder With Spaces/in [it];.txt",
  };
  ASSERT_TRUE(QDir().mkpath(this->files_.filePath(QStringLiteral("Folder With Spaces"))));
  auto quillets = this->manager();
  for (const char* name : names) {
    const QString path = this->files_.filePath(QString::fromUtf8(name));
    if (!QFileInfo(path).isDir()) test::writeFile(path, "x");
    quillets->addURLtoStoreFor(QStringLiteral("org.gnome.gedit"), path);
  }
  ASSERT_EQ(quillets->finderNoteURLs().size(), qsizetype(std::size(names)));
  test::writeFile(this->files_.filePath(QStringLiteral("brack[2].txt")), "x");

  this->load();
  if (::testing::Test::HasFatalFailure()) return;
  for (const char* name : names) {
    File<TypeParam> file(this->files_.filePath(QString::fromUtf8(name)));
    EXPECT_EQ(this->ask(file), (std::vector<std::string>{"quillet"})) << name << " asked as " << file.object->uri;
  }
  File<TypeParam> unlisted(this->files_.filePath(QStringLiteral("brack[2].txt")));
  EXPECT_TRUE(this->ask(unlisted).empty()) << "a name that differs only inside the escapes is another file";
}

TYPED_TEST(FileManagerModuleTest, ReportsItsLaunchAndUnloadAndIgnoresOtherNotifications) {
  this->load();
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_FALSE(moduleLog().empty());
  EXPECT_EQ(moduleLog().front(), std::string("Quillet Finder Sync Extension -- launched from ") + TypeParam::kModule);
  File<TypeParam> a(this->path("a.txt"));
  EXPECT_TRUE(this->ask(a).empty());

  // Another notification name on the same signal, then the change signal over garbage in the
  // defaults file: no redraw, and the module goes on answering.
  this->distributed_.post(QStringLiteral("SomethingElse"));
  test::writeFile(this->defaults_.filePath(), "not a property list");
  this->distributed_.post(QStringLiteral("QuilletChangedNote"));
  // Then a real change, which arrives after both: once it is seen, they were handled.
  File<TypeParam> b(this->path("b.txt"));
  EXPECT_TRUE(this->ask(b).empty());
  QFile::remove(this->defaults_.filePath());
  this->manager()->addURLtoStoreFor(QStringLiteral("org.gnome.gedit"), this->path("b.txt"));
  ASSERT_TRUE(this->waitFor([&] { return b.object->invalidations == 1; }));
  EXPECT_EQ(a.object->invalidations, 0);
  EXPECT_TRUE(this->ask(a).empty());

  g_object_unref(this->provider_);
  this->provider_ = nullptr;
  this->module_.shutdown();
  this->loaded_ = false;
  EXPECT_EQ(moduleLog().back(), "Quillet Finder Sync Extension - unloaded");
}

}  // namespace
}  // namespace quillet
