// The two progress views drawn on the list screen: the spinning loading icon while a section's
// catalogue is read, and the download view (a title over a bar) while level data downloads or an
// account syncs. Both stretch the list's scroll area over the whole screen.
#include <algorithm>
#include <array>

#include "app/controller/Main.h"
#include "app/presentation/GameProgress.h"
#include "app/presentation/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Node.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace mirvella {

namespace {

// The list's scroll area over the whole screen, its bar sliderSize units wide, at the top.
void StretchButtonsArea(Main& main)
{
    if (!main.interfaceListObj)
        return;
    ui::Node& area = presentation::Child(*main.interfaceListObj, "ButtonsArea");
    const ui::Vec2 screen = main.screenSize;
    area.SetSize(screen);
    area.SetLocalPosition({-screen.x / 2, -screen.y / 2, 0});
    if (ui::Node* bar = area.Find("Scrollbar"))
        bar->SetSizeDelta({main.Skin().sliderSize * main.baseUnit, 0});
    if (ui::ScrollView* view = area.GetScrollView())
        view->ScrollToTop();
}

} // namespace

void Main::LoadCreate(int mode)
{
    ui::Node* parent = mode == 1 ? gameButtonsObj : listButtonsObj;
    if (!parent)
        return;
    ui::Node& load = presentation::Instantiate(presentation::Template::Loading, *parent);
    load.SetName("Button_load");
    UIButtonImageCreate(load, Skin().loadIconColor, nullptr);
}

void Main::LoadShow(bool)
{
    if (!listButtonsObj)
        return;
    ui::Node* load = listButtonsObj->FindChild("Button_load");
    if (!load)
        return;
    StretchButtonsArea(*this);
    const ui::Vec2 icon = Skin().loadIconSize;
    UIButtonImageUpdate(*load, {screenSize.x, screenSize.y, icon.x * baseUnit, icon.y * baseUnit});
    load->SetLocalPosition({screenSize.x / 2, -screenSize.y / 2, 0}); // the screen's centre
}

void Main::DownloadCreate()
{
    if (!listButtonsObj)
        return;
    const screenSkin& skin = Skin();
    const buttonStyle s = ButtonStyleAt(skin.downloadTitleStyle);
    ui::Node& view = presentation::Instantiate(presentation::Template::Download, *listButtonsObj);
    view.SetName("Button_download");
    ui::Text& title = presentation::Child(view, "Title").AddText();
    title.bold = s.fontStyle == 1;
    title.italic = s.fontStyle == 2;
    title.color = s.fontColor;
    const bool syncing = state >= states::kSyncStart && state <= states::kSyncError;
    title.text = InterfaceText(syncing ? 159 : 126);
    ui::Node& bar = presentation::Child(view, "Progress/Bar");
    bar.AddImage().color = skin.downloadBarColor;
    bar.SetLocalScale({1, 1, 1});
    ui::Node& cover = presentation::Child(view, "Progress/Background");
    cover.AddImage().color = skin.downloadBarBackground;
    cover.SetLocalScale({1, 1, 1}); // fully covered: nothing done yet
    downloadprogressscript = cover.GetBehaviour<presentation::GameProgress>();
}

void Main::DownloadShow(bool)
{
    if (!listButtonsObj)
        return;
    ui::Node* view = listButtonsObj->FindChild("Button_download");
    if (!view)
        return;
    StretchButtonsArea(*this);
    const screenSkin& skin = Skin();
    const buttonStyle s = ButtonStyleAt(skin.downloadTitleStyle);
    const float u = baseUnit;

    ui::Node& titleNode = presentation::Child(*view, "Title");
    ui::Text& title = titleNode.AddText();
    title.fontSize = static_cast<int>(s.fontSize * u);
    // One line at its natural width; a title longer than the screen less the style's padding
    // (a long language at a large scale) wraps there instead of running off the screen.
    const float room = screenSize.x - s.padding.x * u;
    title.wrap = false;
    ui::Vec2 titleSize{title.PreferredWidth(), 0};
    if (titleSize.x > room) {
        title.wrap = true;
        titleSize.x = room;
    }
    titleNode.SetSize({titleSize.x, titleNode.Size().y});
    titleSize.y = title.PreferredHeight();
    const float a = skin.downloadBarSize.x * u;
    const float b = skin.downloadBarSize.y * u;
    const float e = titleSize.y + s.padding.y * u + b;
    // The view's size first: its parts are placed from its top centre.
    view->SetSize({2 * std::max(a, titleSize.x), e});
    view->SetLocalPosition({screenSize.x / 2, -screenSize.y / 2, 0});

    titleNode.SetSize(titleSize);
    titleNode.SetLocalPosition({0, -titleSize.y, 0});
    ui::Node& bar = presentation::Child(*view, "Progress/Bar");
    bar.SetSize({a, b});
    bar.SetLocalPosition({-a / 2, -e, 0});
    ui::Node& cover = presentation::Child(*view, "Progress/Background");
    cover.SetSize({a, b});
    cover.SetLocalPosition({a / 2, -e, 0}); // its right edge: it shrinks towards the right
}

} // namespace mirvella
