#pragma once

#include <memory>

#include "core/CaptureSession/CaptureSession.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/ObservedObject.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/View.hpp"

namespace ovrix {

// The last page: it draws nothing of its own over the whole screen, so that what lies beneath the
// pager shows through while the capture is packed and, once the session has finished with an archive,
// while the root view celebrates over it. When packing fails (the session publishes a failure of its
// processing), the page shows the failure notice, whose Close button runs `close`.
class FinishedPageView : public platform::View<FinishedPageView> {
public:
    // `session` is evaluated once, when the page is first installed.
    FinishedPageView(platform::Closure<std::shared_ptr<CaptureSession>()> session, platform::Closure<void()> close);

    platform::AnyView body() const override;

private:
    platform::State<bool> showFailure{false};
    platform::StateObject<CaptureSession> session;
    platform::Closure<void()> close;
};

// The page alone, on a new capture session.
struct FinishedPageView_Previews {
    static platform::AnyView previews();
};

}  // namespace ovrix
