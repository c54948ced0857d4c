// The form the localizer fuzz targets work on: every kind of text the form localizer handles
// (captions, hints, an edit's and a combo box's text, string lists, memo lines, tree nodes, list
// view and grid columns, status panels), each designed with a text, and a control inside a panel.
#pragma once

namespace fuzz {

inline constexpr const char* kLocalizedForm = R"(object Form1: TForm
  Caption = 'Main window'
  Hint = 'The main window'
  object Button1: TButton
    Caption = 'OK'
    Hint = 'Confirm'
  end
  object Label1: TLabel
    Caption = 'Name:'
  end
  object Edit1: TEdit
    Text = 'John'
    Hint = 'Your name'
  end
  object Combo1: TComboBox
    Text = 'Red'
    Items.Strings = ('Red' 'Green' 'Blue')
  end
  object Memo1: TMemo
    Lines.Strings = ('First line' 'Second line')
  end
  object ListBox1: TListBox
    Items.Strings = ('One' 'Two' 'Three')
  end
  object Radio1: TRadioGroup
    Caption = 'Size'
    Items.Strings = ('Small' 'Large')
  end
  object ListView1: TListView
    Columns = <
      item
        Caption = 'Name'
      end
      item
        Caption = 'Size'
      end
      item
        Caption = 'Date'
      end>
  end
  object StatusBar1: TStatusBar
    Panels = <
      item
        Text = 'Ready'
      end
      item
        Text = 'Line 1'
      end>
  end
  object Grid1: TDBGrid
    Columns = <
      item
        FieldName = 'NAME'
      end
      item
        FieldName = 'SIZE'
        Title.Caption = 'Size'
      end>
  end
  object Tree1: TTreeView
    Items.Nodes = ('Root' ('Child' 'Other child') 'Second root')
  end
  object Panel1: TPanel
    Caption = 'Panel'
    object Button2: TButton
      Caption = 'Inside'
    end
  end
  object Localizer: TXoFormLocalizer
    PropNames.Strings = ('Caption' 'Hint' 'Text' 'Items' 'Lines' 'Columns' 'Panels')
  end
end
)";

} // namespace fuzz
