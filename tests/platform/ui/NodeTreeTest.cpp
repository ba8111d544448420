// The node tree: path look-ups from a node and from the root, hidden and removed nodes, child
// order, moving and cloning subtrees.

#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/Scene.h"
#include "platform/ui/Text.h"

namespace mirvella::ui {
namespace {

// Builds one small tree, Canvas/List with a ButtonsArea/Viewport/Content branch and a Head/Title
// branch, and checks how Node and Scene answer after it is changed. The tests act on the tree
// through borrowed node pointers and then read it back through path look-ups, child lists or the
// collected draw list. Destroying a node only marks it and its subtree; the memory goes when the
// scene ends the frame, so tests may still read a destroyed node until then. GoogleTest makes a
// new fixture for each test, so no change carries over.
class NodeTreeTest : public ::testing::Test {
protected:
    NodeTreeTest()
        : scene(540, 960)
    {
        list = &scene.Root().AddChild("List");
        Node& area = list->AddChild("ButtonsArea");
        content = &area.AddChild("Viewport").AddChild("Content");
        head = &list->AddChild("Head");
        title = &head->AddChild("Title");
    }
    Scene scene;
    Node* list = nullptr;
    Node* content = nullptr;
    Node* head = nullptr;
    Node* title = nullptr;
};

TEST_F(NodeTreeTest, MissingStepsGiveNothing)
{
    // One path fails at its last step, the next at its first: a missing step in between gives null
    // too, not the deepest node reached.
    EXPECT_EQ(list->Find("Head/Nope"), nullptr);
    EXPECT_EQ(list->Find("Nope/Title"), nullptr);
    EXPECT_EQ(scene.Find("List/Head"), nullptr);               // a root path starts with "Canvas"
    EXPECT_EQ(scene.Find("Canvas/List/Head/Title/"), nullptr); // an empty last step
    EXPECT_EQ(scene.Find(""), nullptr);
}

TEST_F(NodeTreeTest, PathsResolveFromANodeAndFromTheRoot)
{
    EXPECT_EQ(list->Find("Head/Title"), title);
    // On a node an empty path means the node itself, while the scene gives null for it.
    EXPECT_EQ(list->Find(""), list);
    EXPECT_EQ(scene.Find("Canvas/List/ButtonsArea/Viewport/Content"), content);
    EXPECT_EQ(scene.Find("Canvas"), &scene.Root());
}

TEST_F(NodeTreeTest, HiddenNodesAreFoundButNotShownInTheHierarchy)
{
    // Hiding a parent leaves the child's own flag alone. Only the hierarchy answer takes the
    // ancestors into account, so showing the parent again restores the child without touching it.
    head->SetShown(false);
    EXPECT_EQ(list->Find("Head/Title"), title);
    EXPECT_TRUE(title->IsShownSelf());
    EXPECT_FALSE(title->IsShownInHierarchy());
    head->SetShown(true);
    EXPECT_TRUE(title->IsShownInHierarchy());
}

TEST_F(NodeTreeTest, RemovedNodeIsSkippedAtOnceAndFreedAtTheEndOfTheFrame)
{
    Node& first = content->AddChild("Item_0");
    Node& second = content->AddChild("Item_0"); // a rebuilt screen reuses the name
    first.SetName("Object_for_remove");
    // From here the node still sits in Children(), but look-ups and ChildCount() pass over it.
    first.Destroy();
    EXPECT_EQ(content->Find("Item_0"), &second);
    // Not even its new name finds the node, so it is the removal that hides it and not just the
    // renaming.
    EXPECT_EQ(content->Find("Object_for_remove"), nullptr);
    EXPECT_EQ(content->ChildCount(), 1);
    EXPECT_EQ(content->Children().size(), 2u); // still valid during this frame
    EXPECT_FALSE(first.IsShownInHierarchy());
    // This frees the first node, so the reference `first` must not be used after it.
    scene.EndFrame();
    EXPECT_EQ(content->Children().size(), 1u);
    EXPECT_EQ(content->Children()[0].get(), &second);
}

TEST_F(NodeTreeTest, LookupsBelowARemovedNodeFail)
{
    head->Destroy();
    EXPECT_EQ(list->Find("Head/Title"), nullptr);
    // Destroying the head marks its descendants as well. Reading `title` is still allowed because
    // the frame has not ended.
    EXPECT_TRUE(title->IsDestroyed());
    EXPECT_EQ(title->Find(""), nullptr);
}

TEST_F(NodeTreeTest, ASubtreeCannotBeMovedIntoItself)
{
    // Accepting a descendant, or the node itself, as parent would close a loop that no walk up the
    // tree could leave. A refused move returns false and changes nothing.
    EXPECT_FALSE(list->SetParent(*title));
    EXPECT_FALSE(list->SetParent(*list));
    EXPECT_FALSE(scene.Root().SetParent(*list));
    EXPECT_EQ(list->Parent(), &scene.Root());
}

TEST_F(NodeTreeTest, MovedSubtreeKeepsItsValuesAndTakesTheNewParentsPlace)
{
    title->SetSizeDelta({20, 10});
    title->SetAnchoredPosition({5, 5});
    ASSERT_TRUE(title->SetParent(*content));
    EXPECT_EQ(content->Find("Title"), title);
    EXPECT_EQ(head->ChildCount(), 0);
    EXPECT_EQ(title->AnchoredPosition(), (Vec2{5, 5}));
    const Rect c = content->WorldRect();
    const Rect t = title->WorldRect();
    // The title never sets anchors or pivot, so this relies on new nodes being centred: its centre
    // lies 5 to the right of the content's centre.
    EXPECT_FLOAT_EQ(t.x + t.width / 2, c.x + c.width / 2 + 5);
}

TEST_F(NodeTreeTest, SiblingIndexSetsTheDrawOrder)
{
    Node& a = content->AddChild("A");
    Node& b = content->AddChild("B");
    Node& c = content->AddChild("C");
    // The order goes A B C, then C A B, and after A is sent to the end C B A.
    c.SetAsFirstSibling();
    a.SetSiblingIndex(99); // clamped to the end
    EXPECT_EQ(c.SiblingIndex(), 0);
    EXPECT_EQ(b.SiblingIndex(), 1);
    EXPECT_EQ(a.SiblingIndex(), 2);
    std::vector<DrawItem> draw;
    scene.CollectDrawList(draw);
    std::vector<std::string> names;
    // The draw list holds the nodes of the whole scene, so only the content's own children are
    // kept for the comparison.
    for (const DrawItem& d : draw)
        if (d.node->Parent() == content)
            names.push_back(d.node->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(NodeTreeTest, DrawListLeavesOutHiddenAndRemovedSubtrees)
{
    head->SetShown(false);
    // The frame is not ended, so the node is still in the child list and the collection itself has
    // to skip it.
    content->AddChild("Gone").Destroy();
    std::vector<DrawItem> draw;
    scene.CollectDrawList(draw);
    for (const DrawItem& d : draw) {
        EXPECT_NE(d.node, head);
        EXPECT_NE(d.node, title);
        EXPECT_NE(d.node->Name(), "Gone");
    }
    EXPECT_EQ(draw.front().node, &scene.Root()); // parents before children
}

TEST_F(NodeTreeTest, CloneCopiesTheSubtreeWithItsComponents)
{
    Node& templ = scene.Root().AddChild("ButtonTemplate");
    // The copy starts from a hidden template, so the test shows it explicitly.
    templ.SetShown(false);
    templ.SetPivot({0, 1});
    templ.SetSizeDelta({80, 30});
    templ.AddImage().color = Color::Rgba(10, 20, 30);
    int clicks = 0;
    templ.AddButton().AddListener([&clicks] { ++clicks; });
    Node& label = templ.AddChild("Text");
    label.AddText().text = "Hello";
    templ.AddChild("Removed").Destroy();

    Node& copy = templ.Clone(*content);
    copy.SetName("Button_answer_3");
    copy.SetShown(true);
    EXPECT_EQ(copy.Parent(), content);
    EXPECT_EQ(copy.Pivot(), (Vec2{0, 1}));
    // Size equals the size delta here because both anchors lie at the same point and the parent's
    // size adds nothing.
    EXPECT_EQ(copy.Size(), (Vec2{80, 30}));
    ASSERT_NE(copy.GetImage(), nullptr);
    EXPECT_NE(copy.GetImage(), templ.GetImage());
    EXPECT_EQ(copy.GetImage()->color, Color::Rgba(10, 20, 30));
    // A copied component must point at its new node; pointing back at the template's would mix up
    // the two subtrees.
    EXPECT_EQ(&copy.GetImage()->GetNode(), &copy);
    ASSERT_NE(copy.Find("Text"), nullptr);
    EXPECT_EQ(copy.Find("Text")->GetText()->text, "Hello");
    EXPECT_EQ(&copy.Find("Text")->GetText()->GetNode(), copy.Find("Text"));
    EXPECT_EQ(copy.Children().size(), 1u); // the removed child is not copied

    copy.Find("Text")->GetText()->text = "Changed";
    EXPECT_EQ(label.GetText()->text, "Hello");
    // Clearing the copy's listeners must leave the template's own list intact, so its click still
    // counts once.
    copy.GetButton()->RemoveAllListeners();
    templ.GetButton()->Click();
    EXPECT_EQ(clicks, 1);
}

} // namespace
} // namespace mirvella::ui
