/*
 * Learns where the dynamic properties lie inside a composite view while it is being constructed,
 * and binds them to a node's slots later. The view's constructor pushes its address range, and
 * each property's constructor then looks for the range that contains it and records its offset.
 * The first bindProperties seals the type's layout, so views constructed afterwards record
 * nothing. The other parts supply the memory cells for view storage, readable type names and the
 * basic AnyView constructors.
 */
#include "platform/ui/View.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "platform/ui/Node.hpp"
#include "platform/ui/Primitives.hpp"

namespace platform {

namespace ui_detail {
namespace {
struct ConstructionFrame {
    const std::byte* begin;
    std::size_t size;
    PropertyLayout* layout;
};
// One stack for each thread, so views built at the same time on different threads don't claim each
// other's properties. The innermost view is at the back.
thread_local std::vector<ConstructionFrame> constructionFrames;
}  // namespace

void PropertyLayout::add(std::size_t offset) {
    // Several instances may be built before the layout is sealed and report the same offsets; a
    // repeat is dropped so that each property has one slot.
    if (std::find(offsets.begin(), offsets.end(), offset) == offsets.end()) offsets.push_back(offset);
}

void beginViewConstruction(const void* view, std::size_t size, PropertyLayout* layout) {
    constructionFrames.push_back({static_cast<const std::byte*>(view), size, layout});
}

void endViewLifetime(const void* view) {
    auto& frames = constructionFrames;
    // Finding no frame is normal: registerProperty may have dropped it already.
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        if (it->begin == view) {
            // A reverse iterator's base() is one element past the one it refers to, so it is
            // advanced by one first to erase the right frame.
            frames.erase(std::next(it).base());
            return;
        }
    }
}

// The innermost view under construction whose storage holds the property owns it. Frames of views
// whose construction ended are dropped as soon as a property lies outside them.
static void registerProperty(const DynamicProperty* property) {
    auto address = reinterpret_cast<const std::byte*>(property);
    auto& frames = constructionFrames;
    while (!frames.empty()) {
        auto& f = frames.back();
        // The end is exclusive: for a view at 1000 with size 48, a property at 1016 has offset 16,
        // while one at 1048 lies outside.
        if (address >= f.begin && address < f.begin + f.size) {
            // With a sealed layout the pointer is null. The search still ends here, so the frame
            // stays and no outer view is asked.
            if (f.layout) f.layout->add(static_cast<std::size_t>(address - f.begin));
            return;
        }
        frames.pop_back();
    }
}

void bindPropertiesAt(const void* view, const PropertyLayout& layout, Node& node) {
    auto& slots = node.propertySlots();
    // Slot i goes with offset i. Slots are only added, so what a node already keeps in them
    // survives a new value of its view.
    if (slots.size() < layout.offsets.size()) slots.resize(layout.offsets.size());
    auto base = static_cast<const std::byte*>(view);
    for (std::size_t i = 0; i < layout.offsets.size(); ++i) {
        // The offset was taken from the address of the DynamicProperty base itself, so adding it
        // to the view's address leads back to that base. `view` must be the same subobject whose
        // address was given at construction.
        auto property = reinterpret_cast<const DynamicProperty*>(base + layout.offsets[i]);
        property->bind(node, slots[i]);
    }
}

namespace {
// One size of cell; the storage built in it is destroyed with it.
template <std::size_t N>
struct Cell {
    Cell() {}  // leaves the bytes as they are (value-initialising would clear them)
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;
    ~Cell() {
        // Only the destructor is called, without delete, because the storage lies in this cell's
        // own bytes. The pointer is null when nothing was adopted.
        if (storage) storage->~ViewStorage();
    }
    ViewStorage* storage = nullptr;
    alignas(std::max_align_t) std::byte bytes[N];
};

template <std::size_t N>
std::shared_ptr<void> makeCell(void*& memory, ViewStorage**& owned) {
    auto cell = std::make_shared<Cell<N>>();
    // Both results point into the cell, so they are valid only while the returned pointer or a
    // copy of it lives.
    memory = cell->bytes;
    owned = &cell->storage;
    return cell;
}

// Two sizes to an octave, from 64 bytes up to the largest.
template <std::size_t N>
std::shared_ptr<void> makeCellFor(std::size_t size, void*& memory, ViewStorage**& owned) {
    if constexpr (N >= StorageCell::kLargest) {
        return makeCell<N>(memory, owned);
    } else {
        if (size <= N) return makeCell<N>(memory, owned);
        // Sizes run 64, 96, 128, 192 and so on. A request for 100 fails at 64 and 96, then doubles
        // N and takes 128.
        if (size <= N + N / 2) return makeCell<N + N / 2>(memory, owned);
        return makeCellFor<N * 2>(size, memory, owned);
    }
}
}  // namespace

// memory_ and owned_ are filled in while holder_ is being initialised, so neither may be
// initialised after it.
StorageCell::StorageCell(std::size_t size) : holder_(makeCellFor<64>(size, memory_, owned_)) {}

std::shared_ptr<const ViewStorage> StorageCell::adopt(ViewStorage* storage) const {
    *owned_ = storage;
    // Points at the storage but shares ownership of the cell, so the last reference destroys both
    // together.
    return std::shared_ptr<const ViewStorage>(holder_, storage);
}

std::string typeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Without namespaces (template arguments keep theirs).
    auto bracket = name.find('<');
    // The search starts at the bracket and goes backwards. In a::Box<b::C> the bracket is at 6 and
    // the match at 1, which leaves Box<b::C>.
    auto cut = name.rfind("::", bracket == std::string::npos ? std::string::npos : bracket);
    if (cut != std::string::npos) name = name.substr(cut + 2);
    return name;
}
}  // namespace ui_detail

DynamicProperty::DynamicProperty() { ui_detail::registerProperty(this); }

std::string ViewStorage::name() const { return primitive_ ? primitive_->name() : ui_detail::typeName(*type_); }

AnyView ViewStorage::body() const { return composite_ ? composite_->body() : AnyView(); }

void ViewStorage::bindProperties(Node& node) const {
    if (!layout_) return;
    // The first binding ends the recording of where the type's properties lie.
    layout_->sealed = true;
    ui_detail::bindPropertiesAt(composite_, *layout_, node);
}

AnyView::AnyView() {
    // Built once and shared, so default-constructed views make no storage of their own.
    static const std::shared_ptr<const ViewStorage> empty =
        ui_detail::erase<EmptyView>(EmptyView());
    storage_ = empty;
}
AnyView::AnyView(const AnyView& other) = default;
AnyView::AnyView(AnyView&& other) noexcept = default;
AnyView& AnyView::operator=(const AnyView& other) = default;
AnyView& AnyView::operator=(AnyView&& other) noexcept = default;
AnyView::~AnyView() = default;

AnyView::AnyView(Color color) : AnyView(ColorView(color)) {}
AnyView::AnyView(const LinearGradient& gradient) : AnyView(GradientView(gradient)) {}
AnyView::AnyView(const AngularGradient& gradient) : AnyView(GradientView(gradient)) {}

}  // namespace platform
