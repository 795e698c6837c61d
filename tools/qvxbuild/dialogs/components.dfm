object Components: TForm
  BorderStyle = bsDialog
  Caption = '$TITLE$ Setup'
  ClientHeight = 360
  ClientWidth = 497
  Color = clBtnFace
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  object Header: TPanel
    Left = 0
    Top = 0
    Width = 497
    Height = 58
    BevelOuter = bvNone
    Color = clWindow
    ParentBackground = False
    TabOrder = 10
    object Title: TLabel
      Left = 20
      Top = 10
      Width = 400
      Height = 14
      Caption = 'Select Features'
      Font.Color = clWindowText
      Font.Height = -11
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
    end
    object Subtitle: TLabel
      Left = 32
      Top = 28
      Width = 440
      Height = 26
      Caption = 'Which features of $TITLE$ should be installed?'
      WordWrap = True
    end
  end
  object HeaderLine: TBevel
    Left = 0
    Top = 58
    Width = 497
    Height = 2
    Shape = bsTopLine
  end
  object Intro: TLabel
    Left = 20
    Top = 68
    Width = 104
    Height = 14
    Caption = 'Setup &type:'
    FocusControl = SetupType
  end
  object SetupType: TComboBox
    Left = 130
    Top = 66
    Width = 200
    Height = 21
    Style = csDropDownList
    Hint = 'SETUP_TYPE'
    TabOrder = 0
    Items.Strings = (
      'Typical'
      'Complete'
      'Custom')
    Text = 'Typical'
  end
  object TreeLabel: TLabel
    Left = 20
    Top = 96
    Width = 280
    Height = 14
    Caption = 'Select the &features to install:'
    FocusControl = Features
  end
  object Features: TTreeView
    Left = 20
    Top = 114
    Width = 280
    Height = 186
    Tag = 1
    TabOrder = 1
  end
  object DescriptionBox: TGroupBox
    Left = 312
    Top = 108
    Width = 165
    Height = 150
    Caption = 'Description'
    TabOrder = 2
    object Description: TStaticText
      Left = 10
      Top = 20
      Width = 145
      Height = 120
      AutoSize = False
      Tag = 2
    end
  end
  object RequiredLabel: TLabel
    Left = 312
    Top = 266
    Width = 80
    Height = 14
    Caption = 'Required:'
  end
  object Required: TStaticText
    Left = 392
    Top = 266
    Width = 85
    Height = 17
    Tag = 4
  end
  object AvailableLabel: TLabel
    Left = 312
    Top = 284
    Width = 80
    Height = 14
    Caption = 'Available:'
  end
  object Available: TStaticText
    Left = 392
    Top = 284
    Width = 85
    Height = 17
    Tag = 5
  end
  object FooterLine: TBevel
    Left = 0
    Top = 312
    Width = 497
    Height = 2
    Shape = bsTopLine
  end
  object Back: TButton
    Left = 246
    Top = 325
    Width = 75
    Height = 23
    Caption = '< &Back'
    Tag = 2
    TabOrder = 21
  end
  object Next: TButton
    Left = 327
    Top = 325
    Width = 75
    Height = 23
    Caption = '&Next >'
    Tag = 1
    Default = True
    TabOrder = 20
  end
  object Cancel: TButton
    Left = 412
    Top = 325
    Width = 75
    Height = 23
    Caption = 'Cancel'
    Tag = 3
    Cancel = True
    TabOrder = 22
  end
end
