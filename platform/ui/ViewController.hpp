#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/ui/PlatformView.hpp"

namespace platform {

// Owns a view, made on first use (loadView, then viewDidLoad), and child controllers. Containment:
// `addChild` makes the parent hold the child; the child's view is placed by the parent's code.
class OVRIX_API ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    const std::shared_ptr<PlatformView>& view();
    bool isViewLoaded() const { return view_ != nullptr; }

    // Takes the child from its old parent; calls willMove(toParent:) on it (the caller calls
    // didMove(toParent:) when its view is in place, as on the phone).
    void addChild(const std::shared_ptr<ViewController>& child);
    // Calls nothing: the caller calls willMove(nullptr) first, as on the phone.
    void removeFromParent();
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    ViewController* parent() const { return parent_; }

    virtual void willMove(ViewController* /*parent*/) {}
    virtual void didMove(ViewController* /*parent*/) {}

protected:
    // Makes the view; the default is an empty, transparent view with a flexible size.
    virtual std::shared_ptr<PlatformView> loadView();
    virtual void viewDidLoad() {}

private:
    std::shared_ptr<PlatformView> view_;
    std::vector<std::shared_ptr<ViewController>> children_;
    ViewController* parent_ = nullptr;
};

}  // namespace platform
