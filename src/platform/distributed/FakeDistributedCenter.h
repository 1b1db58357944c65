#pragma once

#include <QStringList>

#include "platform/distributed/DistributedCenter.h"

namespace quillet {

// For tests: records what was posted and hands each post straight to this center's observers.
class FakeDistributedCenter : public DistributedCenter {
 public:
  void post(const QString& name) override {
    posted_ << name;
    deliver(name);
  }

  const QStringList& posted() const { return posted_; }
  void clear() { posted_.clear(); }

 private:
  QStringList posted_;
};

}  // namespace quillet
