/*
 * Mounts small view trees in a TreeHost, drives them by tapping nodes found through the text they
 * show, and checks what changed. A tap runs the button's closure, which writes through a binding
 * or calls an action from the environment, and the result is read back from the tree or from a
 * container the test shares with the closure. Other cases use bindings alone, count posted
 * updates, or look strings up in a bundle written to disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/dispatch/ManualClock.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Environment.hpp"
#include "platform/ui/OpenURLAction.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"

using namespace platform;

namespace {

// A child that only writes false through its binding, as a card's button does.
struct Dismiss : View<Dismiss> {
    Binding<bool> isPresented;
    explicit Dismiss(Binding<bool> b) : isPresented(std::move(b)) {}
    AnyView body() const override {
        return Button([b = isPresented] { b.set(false); }, Text::verbatim("Close"));
    }
};

struct Owner : View<Owner> {
    State<bool> showing{true};
    std::shared_ptr<std::vector<bool>> changes;
    explicit Owner(std::shared_ptr<std::vector<bool>> c) : changes(std::move(c)) {}
    AnyView body() const override {
        auto c = changes;
        return VStack({Text::verbatim(*showing ? "shown" : "hidden"), Dismiss(showing.binding())})
            .onChange(*showing, [c](const bool& v) { c->push_back(v); });
    }
};

}  // namespace

TEST(Binding, AChildsWriteReachesTheOwnerAndFiresItsOnChangeOnce) {
    auto changes = std::make_shared<std::vector<bool>>();
    TreeHost host(Owner(changes), {200, 200});
    host.tap(*host.findText("Close"));
    EXPECT_NE(host.findText("hidden"), nullptr);
    host.tap(*host.findText("Close"));  // false again: no change
    EXPECT_EQ(*changes, (std::vector<bool>{false}));
}

TEST(Binding, ConstantAndGetSetBindings) {
    auto constant = Binding<int>::constant(4);
    constant.set(9);
    EXPECT_EQ(constant.get(), 4);

    // Both closures below refer to this variable, so it has to outlive the binding.
    std::optional<int> item = 3;
    // Present while there is an item; writing false clears it, writing true does nothing.
    Binding<bool> present([&] { return item.has_value(); },
                          [&](bool v) {
                              if (!v) item.reset();
                          });
    present.set(true);
    EXPECT_TRUE(item.has_value());
    present.set(false);
    EXPECT_FALSE(present.get());
}

TEST(UpdateCycle, StateWritesPostOneUpdateToTheMainQueue) {
    ManualClock clock;
    auto changes = std::make_shared<std::vector<bool>>();
    TreeHost host(Owner(changes), {200, 200});
    int frames = 0;
    host.graph().updateOnMainQueue([&] { ++frames; });
    // Brings the tree up to date first, so the count below comes from the two marks.
    host.update();
    Node* text = host.findText("shown");
    ASSERT_NE(text, nullptr);
    // Climbs until a node has no parent, so the marks land on the root and not on the label.
    Node* owner = text;
    while (owner->parent()) owner = owner->parent();
    owner->setNeedsUpdate();
    owner->setNeedsUpdate();
    EXPECT_EQ(frames, 0);
    // Both marks wait as one posted update: frames goes from 0 to 1, not to 2.
    clock.runUntilIdle();
    EXPECT_EQ(frames, 1);
    EXPECT_FALSE(host.graph().needsUpdate());
}

TEST(Text, KeysAreLookedUpInTheGivenBundleAndShowThemselvesWithoutEntry) {
    auto folder = std::filesystem::temp_directory_path() / "ovrix-ui-text-bundle";
    std::filesystem::create_directories(folder / "en.lproj");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // bundle reads it.
    std::ofstream(folder / "en.lproj" / "Localizable.strings") << "\"Button.Continue\" = \"Continue\";\n";
    Bundle bundle(folder.string());
    TreeHost host(VStack({Text("Button.Continue", bundle), Text("Missing.Key", bundle),
                               Text("Button.Continue", bundle).textCase(TextCase::uppercase)}),
                       {200, 200});
    EXPECT_NE(host.findText("Continue"), nullptr);
    EXPECT_NE(host.findText("Missing.Key"), nullptr);
    // The case change applies to the looked-up string, not to the key, or this would read
    // BUTTON.CONTINUE.
    EXPECT_NE(host.findText("CONTINUE"), nullptr);
    std::filesystem::remove_all(folder);
}

namespace {
struct SettingsLink : View<SettingsLink> {
    Environment<OpenURLKey> openURL;
    AnyView body() const override {
        return Button([open = *openURL] { open(*URL::fromString("app-settings://open")); }, Text::verbatim("Settings"));
    }
};
}  // namespace

TEST(Environment, OpenURLHandsTheURLToTheSystemHandler) {
    std::vector<std::string> opened;
    OpenURLAction::setSystemHandler([&](const URL& url) { opened.push_back(url.absoluteString()); });
    TreeHost host(SettingsLink(), {200, 200});
    host.tap(*host.findText("Settings"));
    // The handler is set statically and refers to opened, so it is cleared before that vector goes
    // out of scope.
    OpenURLAction::setSystemHandler(nullptr);
    EXPECT_EQ(opened, (std::vector<std::string>{"app-settings://open"}));
}
