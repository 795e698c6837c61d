object FolderPage: TForm
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = '$TITLE$ Setup'
  ClientHeight = 313
  ClientWidth = 497
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  object Heading: TLabel
    Left = 16
    Top = 12
    Caption = 'Where should '#39'$TITLE$'#39' be installed?'
    Font.Style = [fsBold]
  end
  object TargetEdit: TEdit
    Left = 16
    Top = 48
    Width = 377
    Height = 21
    Hint = 'TARGETDIR'
    Tag = 2
    TabOrder = 0
  end
  object BrowseButton: TButton
    Left = 400
    Top = 46
    Caption = 'B&rowse...'
    Tag = 4
    TabOrder = 1
  end
  object Shortcuts: TRzCheckBox
    Left = 16
    Top = 88
    Caption = 'Create shortcuts for '#8222'all users'#8220
    Hint = 'ALLUSERS'
    TabOrder = 2
  end
  object Required: TStaticText
    Left = 16
    Top = 120
    Tag = 4
  end
  object Components: TCheckListBox
    Left = 16
    Top = 150
    Tag = 1
    Items.Strings = (
      'Program files'
      'Help')
  end
  object Progress: TProgressBar
    Left = 16
    Top = 240
    Tag = 1
    Position = 0
    Smooth = True
  end
  object BackButton: TButton
    Left = 250
    Top = 280
    Caption = '< &Back'
    Tag = 2
  end
  object NextButton: TButton
    Left = 330
    Top = 280
    Caption = '&Next >'
    Default = True
    Tag = 1
  end
  object CancelButton: TButton
    Left = 410
    Top = 280
    Caption = 'Cancel'
    Cancel = True
    Tag = 3
  end
end
