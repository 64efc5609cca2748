/*
 * Makes a controller's view on first use and keeps both ends of the parent and child link in step.
 * The parent's list owns the child; the child's pointer back owns nothing.
 */
#include "platform/ui/ViewController.hpp"

#include <algorithm>

#include "platform/ui/Screen.hpp"

namespace platform {

const std::shared_ptr<PlatformView>& ViewController::view() {
    if (!view_) {
        view_ = loadView();
        if (!view_) view_ = std::make_shared<PlatformView>(Screen::main().bounds());
        // view_ is set by now, so viewDidLoad can call view() without loading again.
        viewDidLoad();
    }
    return view_;
}

std::shared_ptr<PlatformView> ViewController::loadView() {
    auto view = std::make_shared<PlatformView>(Screen::main().bounds());
    view->autoresizingMask = AutoresizingMask::flexibleWidth | AutoresizingMask::flexibleHeight;
    return view;
}

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this || child->parent_ == this) return;
    child->willMove(this);
    // The old parent's list may hold the last other reference, or be where `child` itself refers
    // to.
    auto keep = child;
    child->removeFromParent();
    child->parent_ = this;
    children_.push_back(std::move(keep));
}

void ViewController::removeFromParent() {
    ViewController* parent = parent_;
    if (!parent) return;
    parent_ = nullptr;
    auto& list = parent->children_;
    auto it = std::find_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; });
    if (it != list.end()) {
        // Keeps this controller alive until the erase is done.
        auto keep = *it;
        list.erase(it);
    }
}

}  // namespace platform
