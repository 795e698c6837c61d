object Error: TForm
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
      Caption = 'Setup Failed'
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
      Caption = 'Setup was interrupted before $TITLE$ could be installed.'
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
  object Message: TLabel
    Left = 20
    Top = 76
    Width = 457
    Height = 42
    AutoSize = False
    WordWrap = True
    Caption = 'Setup could not install $TITLE$. No changes were made to your computer.'
  end
  object DetailsLabel: TLabel
    Left = 20
    Top = 126
    Width = 100
    Height = 14
    Caption = 'D&etails:'
    FocusControl = Details
  end
  object Details: TMemo
    Left = 20
    Top = 144
    Width = 457
    Height = 150
    ReadOnly = True
    Hint = 'ERROR_DETAILS'
    TabOrder = 0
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
    Enabled = False
    TabOrder = 21
  end
  object Next: TButton
    Left = 327
    Top = 325
    Width = 75
    Height = 23
    Caption = '&Finish'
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
    Enabled = False
    Cancel = True
    TabOrder = 22
  end
end
