#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/functional/Closure.hpp"
#include "platform/ui/AnimationEngine.hpp"
#include "platform/ui/Node.hpp"

namespace platform {

// Owns the node tree of one root view and runs the update cycle: re-evaluate what was invalidated,
// lay out, then run lifecycle events (which may invalidate again), until nothing is left to do.
class OVRIX_API ViewGraph {
public:
    explicit ViewGraph(AnyView root, EnvironmentValues environment = {});
    ~ViewGraph();
    ViewGraph(const ViewGraph&) = delete;
    ViewGraph& operator=(const ViewGraph&) = delete;

    void setRootView(AnyView root);
    void setEnvironment(EnvironmentValues environment);
    const EnvironmentValues& environment() const { return environment_; }
    // The screen: its size in points and the unsafe insets at its edges.
    void setSize(Size size, EdgeInsets safeArea = {});
    Size size() const { return size_; }
    EdgeInsets safeArea() const { return safeArea_; }

    void update();
    bool needsUpdate() const;
    bool isUpdating() const { return updating_; }
    Node& root() { return *root_; }

    // Called when something invalidates a node; hosts schedule an update from it.
    void setUpdateRequestHandler(std::function<void()> handler) { requestUpdate_ = std::move(handler); }
    // Invalidations post one update block to the main queue (coalesced until it has run), then call
    // `afterUpdate` (a window host draws there). The graph must outlive the posted block's run or
    // be destroyed on the main thread.
    void updateOnMainQueue(std::function<void()> afterUpdate = {});

    // Animators and transitions; true while something animates (hosts draw frames meanwhile).
    AnimationEngine& animations() { return animations_; }
    bool isAnimating() const { return animations_.isAnimating(); }

    // Runtime side, used by nodes.
    void markNeedsUpdate(Node& node);
    void markClean(Node& node);
    void nodeDestroyed(Node& node);
    void queueEvent(Closure<void()> event);
    void countBodyEvaluation() { ++bodyEvaluations_; }
    void countLayout() { ++layouts_; }

    // Figures for tests and benchmarks.
    std::size_t bodyEvaluations() const { return bodyEvaluations_; }
    std::size_t layoutPasses() const { return layouts_; }

private:
    void layoutIfNeeded();
    void runEvents();

    AnyView rootView_;
    EnvironmentValues environment_;
    std::unique_ptr<Node> root_;
    std::vector<Node*> dirty_;
    std::vector<Closure<void()>> events_;
    std::function<void()> requestUpdate_;
    Size size_;
    EdgeInsets safeArea_;
    bool sizeChanged_ = true;
    bool rootChanged_ = false;
    bool updating_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool updatePosted_ = false;
    std::size_t bodyEvaluations_ = 0;
    std::size_t layouts_ = 0;
    AnimationEngine animations_{*this};
};

}  // namespace platform
