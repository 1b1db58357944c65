#include "scriptbrowser/AddScriptWindowController.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "context/ScriptManager.h"
#include "platform/appkit/TextField.h"
#include "platform/desktop/ApplicationRegistry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/log/Logger.h"
#include "platform/workspace/ApplicationIdentity.h"
#include "scriptbrowser/BundleIDDragDropImageView.h"

namespace quillet {

using Names = AddScriptWindowController::Notifications;

namespace {

QString notPlainIDMessage(const QString& id) {
  return QObject::tr("“%1” cannot name a script: use only letters, digits, “.”, “_” and “-”, not starting with "
                     "“.”, at most %2 characters. Correct the id, then Add.")
      .arg(id)
      .arg(ApplicationIdentity::kMaxLength);
}

QString noNameMessage(const DesktopEntry& entry) {
  return QObject::tr("“%1” has no application name (Name=), so no script can be added for it.")
      .arg(QFileInfo(entry.path).fileName());
}

QString notInstalledMessage(const QString& id) {
  return QObject::tr("No installed application has the id “%1”. Drop its desktop file on the well, or click "
                     "the well to choose one.")
      .arg(id);
}

}  // namespace

AddScriptWindowController::AddScriptWindowController(NotificationCenter& center, ScriptManager& scripts, QWidget* parent)
    : QDialog(parent),
      center_(center),
      scripts_(scripts),
      promptLabel_(new QLabel(tr("Drop an application's desktop file on the well, or click the well to choose "
                                 "one. Add creates a retrieval script named after its id."),
                              this)),
      bundleIDTextField_(new TextField(this)),
      cancelButton_(new QPushButton(tr("Cancel"), this)),
      addButton_(new QPushButton(tr("Add"), this)),
      appNameLabel_(new QLabel(this)),
      bundleIDView_(new BundleIDDragDropImageView(center, scripts.registry(), this)),
      messageLabel_(new QLabel(this)) {
  setWindowTitle(tr("Add Script"));
  setMinimumWidth(380);
  promptLabel_->setWordWrap(true);
  messageLabel_->setWordWrap(true);
  messageLabel_->setStyleSheet(QStringLiteral("color: #a00000;"));
  messageLabel_->hide();
  appNameLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto* fields = new QFormLayout;
  fields->addRow(tr("Application ID:"), bundleIDTextField_);
  fields->addRow(tr("Name:"), appNameLabel_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancelButton_);
  buttons->addWidget(addButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(promptLabel_);
  layout->addWidget(bundleIDView_, 0, Qt::AlignHCenter);
  layout->addLayout(fields);
  layout->addWidget(messageLabel_);
  layout->addLayout(buttons);

  cancelButton_->setAutoDefault(false);
  addButton_->setDefault(true);
  connect(addButton_, &QPushButton::clicked, this, &AddScriptWindowController::addButtonClicked);
  connect(cancelButton_, &QPushButton::clicked, this, &AddScriptWindowController::cancelClicked);
  connect(bundleIDTextField_, &QLineEdit::textEdited, this, &AddScriptWindowController::bundleIDEdited);

  center_.addObserver(QLatin1String(Names::BundleIDSet), this,
                      [this](const Notification& n) { handleBundleIDSet(n); });
  center_.addObserver(QLatin1String(Names::BundleIDCleared), this,
                      [this](const Notification&) { handleBundleIDCleared(); });
  addButton_->setEnabled(false);
}

AddScriptWindowController::~AddScriptWindowController() { center_.removeObserver(this); }

void AddScriptWindowController::beginSheet(QWidget* window) {
  if (window && window->window() != parentWidget()) setParent(window->window(), windowFlags());
  setWindowModality(Qt::WindowModal);
  open();
}

void AddScriptWindowController::endSheet() { QDialog::done(QDialog::Accepted); }

void AddScriptWindowController::clearTextFields() {
  bundleIDTextField_->clear();
  appNameLabel_->clear();
}

void AddScriptWindowController::showMessage(const QString& text) {
  messageLabel_->setText(text);
  messageLabel_->setVisible(!text.isEmpty());
}

void AddScriptWindowController::handleBundleIDSet(const Notification& notification) {
  clearTextFields();
  addButton_->setEnabled(false);
  showMessage({});
  droppedName_.clear();
  const DesktopEntry* entry = notification.objectAs<DesktopEntry>();
  if (!entry || entry->id.isEmpty()) return;
  droppedName_ = entry->name;
  bundleIDTextField_->setText(entry->id);
  if (entry->name.isEmpty()) {
    showMessage(noNameMessage(*entry));
    return;
  }
  appNameLabel_->setText(entry->name);
  addButton_->setEnabled(true);
  // Add stays possible: the id can be corrected by hand first.
  if (!ApplicationIdentity::isSafeID(entry->id)) showMessage(notPlainIDMessage(entry->id));
}

void AddScriptWindowController::handleBundleIDCleared() {
  clearTextFields();
  addButton_->setEnabled(false);
  showMessage({});
  droppedName_.clear();
}

void AddScriptWindowController::bundleIDEdited(const QString& bundleID) {
  const std::optional<DesktopEntry> installed = scripts_.registry().entry(bundleID);
  const QString name = installed && !installed->name.isEmpty() ? installed->name : droppedName_;
  appNameLabel_->setText(name);
  addButton_->setEnabled(!name.isEmpty());
  if (!name.isEmpty() || bundleID.isEmpty())
    showMessage({});
  else if (installed)
    showMessage(noNameMessage(*installed));
  else
    showMessage(notInstalledMessage(bundleID));
}

void AddScriptWindowController::addButtonClicked() {
  const QString bundleID = bundleIDTextField_->text();
  // Checked here as well as by the script store, so that the user learns why and can correct it.
  if (!ApplicationIdentity::isSafeID(bundleID)) {
    showMessage(notPlainIDMessage(bundleID));
    return;
  }
  const QString path = scripts_.scriptURLFor(bundleID).toLocalFile();
  if (QFileInfo::exists(path) && existingScriptID_ != bundleID) {
    existingScriptID_ = bundleID;
    showMessage(tr("“%1” already has a script, which is kept as it is. Add again to show it, or change the id.")
                    .arg(bundleID));
    return;
  }
  existingScriptID_.clear();
  scripts_.createScript(bundleID);
  if (!QFileInfo::exists(path)) {
    showMessage(tr("The script for “%1” could not be written; the log says why.").arg(bundleID));
    return;
  }
  showMessage({});
  center_.post(QLatin1String(Names::EndAddScriptSheet), this,
               {{QLatin1String(kBundleIDKey), bundleID}});
}

void AddScriptWindowController::cancelClicked() {
  existingScriptID_.clear();
  center_.post(QLatin1String(Names::EndAddScriptSheet), this);
}

}  // namespace quillet
