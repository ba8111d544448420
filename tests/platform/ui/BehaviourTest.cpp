// Behaviours: advanced once per frame in tree order while their node is shown, told when it is
// hidden, resumed when it is shown again, and removed with the node.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Behaviour.h"
#include "platform/ui/Scene.h"

namespace mirvella::ui {
namespace {

// Drives real scenes with small test behaviours and compares the exact order of the calls they
// receive. Each Recorder hook appends a tagged line to a shared Log, and its constructors and
// destructor keep the count of living recorders, so a test can tell a stopped behaviour from a
// freed one. The fixture builds A with its child A1, and B beside A, then steps them through
// Frame(). Notices sent by SetShown or Destroy come outside a frame, so tests read them from the
// log before the next Frame() clears it.
struct Log {
    std::vector<std::string> lines;
    int alive = 0;
};

class Recorder : public BehaviourOf<Recorder> {
public:
    Recorder(Log& log, std::string tag)
        : log(&log)
        , tag(std::move(tag))
    {
        ++log.alive;
    }
    // Used by Clone. The added quote mark tells the copy's lines from those of its template, and
    // elapsed is left out of the list on purpose of the default: it starts again at 0.
    Recorder(const Recorder& o)
        : BehaviourOf<Recorder>(o)
        , log(o.log)
        , tag(o.tag + "'")
    {
        ++log->alive;
    }
    ~Recorder() override { --log->alive; }
    void Start() override { log->lines.push_back(tag + ".start"); }
    void Update(float dt) override
    {
        elapsed += dt;
        log->lines.push_back(tag + ".update");
    }
    void OnHidden() override { log->lines.push_back(tag + ".hidden"); }
    void OnShown() override { log->lines.push_back(tag + ".shown"); }

    Log* log;
    std::string tag;
    float elapsed = 0.0f;
};

class BehaviourTest : public ::testing::Test {
protected:
    BehaviourTest()
        : scene(100, 100)
    {
        a = &scene.Root().AddChild("A");
        a1 = &a->AddChild("A1");
        b = &scene.Root().AddChild("B");
    }
    // Lines logged since the last frame are dropped first, so the result holds this frame's calls
    // alone. It is returned by value and stays unchanged when later hooks log more.
    std::vector<std::string> Frame()
    {
        log.lines.clear();
        scene.Update(0.25f);
        scene.EndFrame();
        return log.lines;
    }
    // Must stay above scene: members are destroyed in reverse order, and a recorder that goes down
    // with the scene still writes to log.alive in its destructor.
    Log log;
    Scene scene;
    Node* a = nullptr;
    Node* a1 = nullptr;
    Node* b = nullptr;
};

TEST_F(BehaviourTest, UpdatesRunInTreeOrderAfterAStartOnTheFirstFrame)
{
    // Attached in the reverse of tree order, so the expected lines can't come from the order of
    // attachment.
    b->AddBehaviour<Recorder>(log, "b");
    a1->AddBehaviour<Recorder>(log, "a1");
    a->AddBehaviour<Recorder>(log, "a");
    EXPECT_EQ(Frame(),
        (std::vector<std::string>{
            "a.start", "a.update", "a1.start", "a1.update", "b.start", "b.update"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a.update", "a1.update", "b.update"}));
}

TEST_F(BehaviourTest, HidingAnAncestorStopsUpdatesUntilItIsShownAgain)
{
    Recorder& r = a1->AddBehaviour<Recorder>(log, "a1");
    Frame();
    log.lines.clear();
    a->SetShown(false);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a1.hidden"}));
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(Frame().empty());
    // Only the first frame's 0.25 was added; time spent hidden is not made up for later.
    EXPECT_FLOAT_EQ(r.elapsed, 0.25f);
    log.lines.clear();
    a->SetShown(true);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a1.shown"}));
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a1.update"}));
    EXPECT_FLOAT_EQ(r.elapsed, 0.5f);
}

TEST_F(BehaviourTest, HidingAnAlreadyHiddenSubtreeSendsNoSecondNotice)
{
    a1->AddBehaviour<Recorder>(log, "a1");
    a1->SetShown(false);
    a->SetShown(false);
    a->SetShown(true); // a1 itself is still hidden
    // Hiding A finds A1 hidden already, and showing A does not make A1 visible, so neither call
    // adds a line.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a1.hidden"}));
}

TEST_F(BehaviourTest, ADisabledBehaviourIsSkipped)
{
    Recorder& r = a->AddBehaviour<Recorder>(log, "a");
    r.SetEnabled(false);
    EXPECT_TRUE(Frame().empty());
    r.SetEnabled(true);
    // The frame skipped while disabled does not use up the start, which comes with the first
    // enabled frame.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a.start", "a.update"}));
}

TEST_F(BehaviourTest, RemovedNodesStopAtOnceAndTheirBehavioursAreFreedAtTheEndOfTheFrame)
{
    a1->AddBehaviour<Recorder>(log, "a1");
    Frame();
    log.lines.clear();
    // The hidden notice comes from inside Destroy, while the recorder lives on until the EndFrame
    // in the next Frame().
    a->Destroy();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"a1.hidden"}));
    EXPECT_EQ(log.alive, 1);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(log.alive, 0);
}

// Removes itself on its second frame, as a finished animation may.
class OneShot : public BehaviourOf<OneShot> {
public:
    explicit OneShot(int& runs)
        : runs(&runs)
    {
    }
    void Update(float) override
    {
        // The count lives in the test, so it can still be read once the behaviour is gone. The
        // third frame must leave it at 2.
        if (++*runs == 2)
            GetNode().RemoveBehaviour(*this);
    }
    int* runs;
};

TEST_F(BehaviourTest, ABehaviourMayRemoveItselfWhileItRuns)
{
    int runs = 0;
    a->AddBehaviour<OneShot>(runs);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(a->GetBehaviour<OneShot>(), nullptr);
}

TEST_F(BehaviourTest, ABehaviourMayHideItsNodeAndTheSubtreeStopsThisFrame)
{
    class Hider : public BehaviourOf<Hider> {
    public:
        void Update(float) override { GetNode().SetShown(false); }
    };
    a->AddBehaviour<Hider>();
    a1->AddBehaviour<Recorder>(log, "a1");
    b->AddBehaviour<Recorder>(log, "b");
    // A is updated before A1, so A1 is hidden before its first turn and gets neither start nor
    // update. B lies outside the subtree and runs as usual.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a1.hidden", "b.start", "b.update"}));
}

TEST_F(BehaviourTest, ACloneCarriesItsOwnCopyThatStartsAfresh)
{
    a1->AddBehaviour<Recorder>(log, "a1");
    a->SetShown(false);
    Frame(); // the template is hidden: nothing runs
    Node& copy = a->Clone(*b);
    copy.SetShown(true);
    // Only the copy was shown, so the template adds no lines of its own.
    EXPECT_EQ(Frame(), (std::vector<std::string>{"a1'.start", "a1'.update"}));
    Recorder* r = copy.Find("A1")->GetBehaviour<Recorder>();
    ASSERT_NE(r, nullptr);
    // The copied behaviour must point at its new node; a pointer kept from the template would lead
    // back to the original A1.
    EXPECT_EQ(&r->GetNode(), copy.Find("A1"));
    EXPECT_EQ(log.alive, 2);
}

} // namespace
} // namespace mirvella::ui
