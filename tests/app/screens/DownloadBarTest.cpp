// The download and sync steps move the download view's bar through its progress behaviour, and
// only while the view is on the list screen: a bar removed with its screen is never moved.
#include <gtest/gtest.h>

#include "app/presentation/GameProgress.h"
#include "platform/ui/Node.h"
#include "tests/app/screens/ViewFixture.h"

namespace mirvella {
namespace {

class DownloadBarTest : public testing::ViewTest { };

TEST_F(DownloadBarTest, TheBarMovesToTheFractionDone)
{
    EnterProgress(40);
    M().DownloadBarSet(0.25f);
    ASSERT_NE(M().downloadprogressscript, nullptr);
    EXPECT_EQ(M().downloadprogressscript->state, 1); // moving, not jumping
    for (int i = 0; i < 40; ++i)
        Frame(1.0f / 61.0f);
    const ui::Node& cover = *M().listButtonsObj->Find("Button_download/Progress/Background");
    EXPECT_NEAR(cover.LocalScale().x, 0.75f, 1e-4f);
    EXPECT_FLOAT_EQ(M().downloadBar, 0.25f);
}

TEST_F(DownloadBarTest, ABarRemovedWithItsScreenIsNotMoved)
{
    EnterProgress(40);
    M().DownloadBarSet(0.5f);
    EnterProgress(50); // the loading view replaces the download view
    Frame(0.0f);       // which is freed at the frame's end
    M().DownloadBarSet(1.0f);
    EXPECT_EQ(M().downloadprogressscript, nullptr);
    EXPECT_FLOAT_EQ(M().downloadBar, 1.0f);
}

TEST_F(DownloadBarTest, ANewViewIsFoundAgain)
{
    EnterProgress(40);
    EnterProgress(60); // the sync's own view
    Frame(0.0f);
    M().DownloadBarSet(0.5f);
    const ui::Node& cover = *M().listButtonsObj->Find("Button_download/Progress/Background");
    EXPECT_EQ(M().downloadprogressscript, cover.GetBehaviour<presentation::GameProgress>());
}

} // namespace
} // namespace mirvella
