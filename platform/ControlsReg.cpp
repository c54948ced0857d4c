// The registration of the platform's control classes for form files, apart from the classes, so
// that a program links the controls it uses and no others unless it registers them all.
#include "platform/ComCtrls.h"
#include "platform/DBGrids.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/ImgList.h"
#include "platform/Menus.h"
#include "platform/StdCtrls.h"

namespace xo {

// Here rather than with the rest of TApplication: preparing the registry is what links every
// control into a program.
void TApplication::Initialize() {
    RegisterControlClasses();
}

void RegisterControlClasses() {
    RegisterClasses({
        &TForm::StaticClass(),
        &TFrame::StaticClass(),
        &TMainMenu::StaticClass(),
        &TPopupMenu::StaticClass(),
        &TMenuItem::StaticClass(),
        &TImageList::StaticClass(),
        &TLabel::StaticClass(),
        &TEdit::StaticClass(),
        &TLabeledEdit::StaticClass(),
        &TMemo::StaticClass(),
        &TButton::StaticClass(),
        &TCheckBox::StaticClass(),
        &TComboBox::StaticClass(),
        &TListBox::StaticClass(),
        &TGroupBox::StaticClass(),
        &TStaticText::StaticClass(),
        &TPanel::StaticClass(),
        &TRadioGroup::StaticClass(),
        &TSplitter::StaticClass(),
        &TImage::StaticClass(),
        &TPageControl::StaticClass(),
        &TTabSheet::StaticClass(),
        &TTreeView::StaticClass(),
        &TListView::StaticClass(),
        &TStatusBar::StaticClass(),
        &TToolBar::StaticClass(),
        &TToolButton::StaticClass(),
        &TDBGrid::StaticClass(),
    });
}

} // namespace xo
