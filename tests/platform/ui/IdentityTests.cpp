/*
 * Drives small view trees through a host and checks when state, nodes and environment values live
 * on or start again. `Counter` and `Screen` hand setters for their own state out through shared
 * objects while their bodies are evaluated; a test calls such a setter, runs `update()`, and reads
 * the effects from `Probe`. A setter is therefore usable only after a first update, and a write
 * shows in the probe only after the next one. The environment tests instead record the value each
 * reader sees as it is evaluated.
 */
#include <gtest/gtest.h>

#include "platform/ui/Environment.hpp"
#include "platform/ui/Stacks.hpp"
#include "platform/ui/State.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/TreeHost.hpp"

using namespace platform;

namespace {

// Shared with the views under test: counts and handles a test drives them through.
struct Probe {
    int appeared = 0;
    int disappeared = 0;
    // Values passed to the change handler, in order; the value a counter starts with is not among
    // them.
    std::vector<int> changes;
    // Empty until a counter's body has run, and replaced by each later evaluation, so it writes to
    // the counter evaluated last.
    std::function<void(int)> setCount;
    // Starts at -1, which no test writes, so a body that never ran cannot pass for one that saw 0.
    int lastSeen = -1;
};

// A counter whose state must live with its identity.
struct Counter : View<Counter> {
    State<int> count{0};
    std::shared_ptr<Probe> probe;
    explicit Counter(std::shared_ptr<Probe> p) : probe(std::move(p)) {}
    AnyView body() const override {
        probe->lastSeen = *count;
        // Captures a copy of the state handle and not the view, so the setter can be called after
        // this view value is gone.
        probe->setCount = [count = count](int v) { count.set(v); };
        auto p = probe;
        return Rectangle()
            .frame(10, 10)
            .onAppear([p] { ++p->appeared; })
            .onDisappear([p] { ++p->disappeared; })
            .onChange(*count, [p](const int& v) { p->changes.push_back(v); });
    }
};

// Shows a counter in one of two branches, or not at all.
struct Screen : View<Screen> {
    State<int> branch{0};
    std::shared_ptr<Probe> probe;
    std::shared_ptr<std::function<void(int)>> setBranch;
    Screen(std::shared_ptr<Probe> p, std::shared_ptr<std::function<void(int)>> s) : probe(std::move(p)), setBranch(std::move(s)) {}
    AnyView body() const override {
        *setBranch = [b = branch](int v) { b.set(v); };
        // The number given to `Switch` tells the branches apart. Cases 0 and 1 hold the same view
        // type in the same place, so this number alone makes them two identities.
        switch (*branch) {
            case 0: return VStack({Switch(0, Counter(probe))});
            case 1: return VStack({Switch(1, Counter(probe))});
            default: return VStack({Switch(2, EmptyView())});
        }
    }
};

// Member order matters: the host is built from `probe` and `setBranch`, which must be initialised
// before it.
struct Fixture {
    std::shared_ptr<Probe> probe = std::make_shared<Probe>();
    std::shared_ptr<std::function<void(int)>> setBranch = std::make_shared<std::function<void(int)>>();
    TreeHost host{Screen(probe, setBranch), {100, 100}};
};

}  // namespace

TEST(Identity, StateSurvivesReevaluationAndResetsOnReinsertion) {
    Fixture f;
    f.host.update();
    EXPECT_EQ(f.probe->appeared, 1);
    f.probe->setCount(5);
    f.host.update();
    EXPECT_EQ(f.probe->lastSeen, 5);
    // The parent evaluates again: the counter keeps its state and does not appear again.
    (*f.setBranch)(0);
    f.host.update();
    EXPECT_EQ(f.probe->lastSeen, 5);
    EXPECT_EQ(f.probe->appeared, 1);
    // Another branch is another identity, even for the same view type.
    (*f.setBranch)(1);
    f.host.update();
    // Back to 0 from 5: the second branch has its own state, and the first counter is reported as
    // gone in the same update.
    EXPECT_EQ(f.probe->lastSeen, 0);
    EXPECT_EQ(f.probe->appeared, 2);
    EXPECT_EQ(f.probe->disappeared, 1);
    // Removed and inserted again: a fresh state.
    f.probe->setCount(3);
    (*f.setBranch)(2);
    f.host.update();
    EXPECT_EQ(f.probe->disappeared, 2);
    (*f.setBranch)(1);
    f.host.update();
    // The 3 was written to the counter that was then removed; seeing 0 shows that it was not
    // carried over.
    EXPECT_EQ(f.probe->lastSeen, 0);
    EXPECT_EQ(f.probe->appeared, 3);
}

TEST(Identity, OnChangeRunsOnlyOnRealChanges) {
    Fixture f;
    f.host.update();
    f.probe->setCount(0);  // equal value: a write, not a change
    f.host.update();
    f.probe->setCount(2);
    f.host.update();
    f.probe->setCount(2);
    f.host.update();
    f.probe->setCount(7);
    f.host.update();
    // The writes were 0, 2, 2 and 7. The first equals the starting value and the third repeats the
    // second, which leaves 2 and 7.
    EXPECT_EQ(f.probe->changes, (std::vector<int>{2, 7}));
}

TEST(Identity, WritesAfterRemovalAreHarmless) {
    Fixture f;
    f.host.update();
    // Copied while the counter is still shown, so that it can be called once its view has left the
    // tree.
    auto setCount = f.probe->setCount;
    (*f.setBranch)(2);
    f.host.update();
    setCount(9);
    // The late write must not ask for another update, since nothing in the tree reads that state
    // any more.
    EXPECT_FALSE(f.host.graph().needsUpdate());
}

TEST(Identity, ExplicitIdentityFollowsDataNotPosition) {
    struct Item {
        int id;
    };
    auto list = [](std::vector<Item> items) {
        return AnyView(VStack({ForEach(items, [](const Item& i) { return Text::verbatim(std::to_string(i.id)); })}));
    };
    TreeHost host(list({{1}, {2}, {3}}), {100, 100});
    host.update();
    Node* two = host.findText("2");
    ASSERT_NE(two, nullptr);
    // Taken while the node surely exists. After the update only the token is followed; the old
    // pointer is compared and never dereferenced.
    auto token = two->token();
    host.setRootView(list({{3}, {2}}));
    host.update();
    EXPECT_EQ(token->node, two);  // the same node
    EXPECT_EQ(host.findText("1"), nullptr);
}

namespace {
struct Accent {
    using Value = Color;
    static Color defaultValue() { return Color::black(); }
};
struct AccentReader : View<AccentReader> {
    Environment<Accent> accent;
    std::shared_ptr<std::vector<Color>> seen;
    explicit AccentReader(std::shared_ptr<std::vector<Color>> s) : seen(std::move(s)) {}
    AnyView body() const override {
        // Adds an entry per evaluation, so the list shows the order of evaluation as well as the
        // values.
        seen->push_back(*accent);
        return EmptyView();
    }
};
}  // namespace

TEST(Environment, AValueIsWrittenForItsSubtreeOnly) {
    auto seen = std::make_shared<std::vector<Color>>();
    TreeHost host(VStack({AccentReader(seen), AccentReader(seen).environment<Accent>(Color::white()),
                               VStack({AccentReader(seen)}).environment<Accent>(Color::systemRed()),
                               AccentReader(seen)}),
                       {100, 100});
    host.update();
    // The last reader follows two siblings with values of their own and still gets the default.
    EXPECT_EQ(*seen, (std::vector<Color>{Color::black(), Color::white(), Color::systemRed(), Color::black()}));
}

TEST(Environment, TransformsComposeAndDisabledStaysDisabled) {
    auto seen = std::make_shared<std::vector<Color>>();
    TreeHost host(AccentReader(seen)
                           .transformEnvironment<Accent>([](Color& c) { c.alpha = 0.5; })
                           .transformEnvironment<Accent>([](Color& c) { c.red = 1; }),
                       {100, 100});
    host.update();
    // Starting from the default black, one transform sets alpha to 0.5 and the other red to 1;
    // both must show, so neither may start again from the default.
    EXPECT_EQ(seen->back(), (Color{1, 0, 0, 0.5}));

    TreeHost nested(Text::verbatim("x").disabled(false).disabled(true), {100, 100});
    // The outer modifier disables, and the inner `disabled(false)` cannot enable the text again.
    EXPECT_FALSE(nested.findText("x")->environment().isEnabled());
    TreeHost plain(Text::verbatim("x").disabled(false), {100, 100});
    EXPECT_TRUE(plain.findText("x")->environment().isEnabled());
}
