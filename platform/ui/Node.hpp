#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

#include "platform/foundation/Export.hpp"
#include "platform/graphics/AffineTransform.hpp"
#include "platform/ui/View.hpp"

namespace platform {

class ViewGraph;
class Node;
class NodeAnimations;

// Shared with state boxes and subscriptions: cleared when the node goes, so late writes do nothing.
struct NodeToken {
    Node* node = nullptr;
};

// Identity of a child among its siblings.
struct ChildKey {
    std::size_t position = 0;  // SIZE_MAX when the view has an explicit identity
    std::type_index type = typeid(void);
    std::size_t tag = 0;       // branch number, or the hash of the explicit identity
    bool operator==(const ChildKey&) const = default;
};

// The persistent runtime counterpart of a view: holds its identity, storage, environment and layout.
class OVRIX_API Node {
public:
    Node(ViewGraph& graph, Node* parent, ChildKey key);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    ViewGraph& graph() const { return graph_; }
    Node* parent() const { return parent_; }
    const ChildKey& key() const { return key_; }
    const AnyView& view() const { return view_; }
    const ViewStorage& storage() const { return view_.storage(); }
    const Primitive* primitive() const { return view_.storage().primitive(); }
    bool isComposite() const { return primitive() == nullptr; }
    // Groups, conditionals and composite views: stacks lay out their children instead.
    bool isTransparent() const;
    std::string name() const { return view_.storage().name(); }
    const EnvironmentValues& environment() const { return environment_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    std::size_t depth() const { return depth_; }
    const std::shared_ptr<NodeToken>& token() const { return token_; }
    bool isMounted() const { return mounted_; }

    // Schedules a new evaluation of this node's body (state writes, observed objects).
    void setNeedsUpdate();
    bool needsUpdate() const { return needsUpdate_; }

    // --- Layout ---------------------------------------------------------------------------------
    // What stacks and single-child containers lay out: the children seen through transparent nodes.
    const std::vector<Node*>& layoutChildren();
    Size sizeThatFits(ProposedSize proposal);
    void place(const Rect& frame);
    // Places `child` at `rect` (root coordinates) and hands on the safe-area insets it touches.
    void placeChild(Node& child, const Rect& rect);
    const Rect& frame() const { return frame_; }
    // Sets the frame without laying out children (frames of transparent nodes after a pass).
    void placeFrameOnly(const Rect& frame) { frame_ = frame; }
    // Unsafe distances beyond each edge of this node's frame (non-zero only on edges it touches).
    EdgeInsets safeAreaInsets;
    // The axis of the stack this node is laid out in, if any (spacers read it).
    std::optional<Axis> stackAxis;
    // Children laid out on top of each other, centred: the default for single-child containers.
    Size overlaySizeThatFits(ProposedSize proposal);
    void placeOverlay(const Rect& frame, Alignment alignment = Alignment::center());
    void invalidateLayout();
    bool layoutIsValid() const { return layoutValid_; }

    // --- Drawing --------------------------------------------------------------------------------
    // Maps this node's layout space (root coordinates) to where it was drawn; set while recording.
    AffineTransform drawTransform;

    // --- Animation (made on first need) -----------------------------------------------------------
    NodeAnimations* animations() const { return animations_.get(); }
    NodeAnimations& ensureAnimations();
    // The frame of the previous layout pass: a frame change animates from it.
    Rect previousLayoutFrame;
    bool hasPreviousLayout = false;

    // --- Storage --------------------------------------------------------------------------------
    std::vector<std::shared_ptr<void>>& propertySlots() { return propertySlots_; }
    // Storage a primitive keeps in its node, created on first use.
    template <class T>
    T& primitiveState() {
        if (!primitiveState_) primitiveState_ = std::make_shared<T>();
        return *static_cast<T*>(primitiveState_.get());
    }

    // --- Reconciliation (used by the graph, and by GeometryReader while placing) -----------------
    void reconcileChildren(const std::vector<AnyView>& views, const EnvironmentValues& env);
    // New value from the parent (or the host for the root).
    void update(const AnyView& view, const EnvironmentValues& env);
    void evaluate();
    void mountTree();

private:
    friend class ViewGraph;
    void unmountTree();
    std::unique_ptr<Node> makeChild(const AnyView& view, ChildKey key, const EnvironmentValues& env);

    ViewGraph& graph_;
    Node* parent_;
    ChildKey key_;
    std::size_t depth_ = 0;
    AnyView view_;
    EnvironmentValues environment_;
    EnvironmentValues childEnvironment_;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::shared_ptr<void>> propertySlots_;
    std::shared_ptr<void> primitiveState_;
    std::unique_ptr<NodeAnimations> animations_;
    std::shared_ptr<NodeToken> token_;
    bool needsUpdate_ = false;
    bool mounted_ = false;
    bool layoutValid_ = false;
    bool layoutChildrenValid_ = false;
    std::vector<Node*> layoutChildren_;
    std::vector<std::pair<ProposedSize, Size>> sizeCache_;
    Rect frame_;
};

}  // namespace platform
