object Ready: TForm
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
      Caption = 'Ready to Install'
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
      Caption = 'Setup is now ready to begin installing $TITLE$ on your computer.'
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
    Top = 72
    Width = 457
    Height = 28
    AutoSize = False
    WordWrap = True
    Caption = 'Setup is ready to install $TITLE$. Click Install to continue, or Back to review or change any settings.'
  end
  object Summary: TMemo
    Left = 20
    Top = 108
    Width = 457
    Height = 150
    ReadOnly = True
    TabOrder = 0
    Lines.Strings = (
      'Destination folder:'
      '      $TARGETDIR$'
      ''
      'Setup type:'
      '      $SETUP_TYPE$')
  end
  object DesktopIcon: TRzCheckBox
    Left = 20
    Top = 270
    Width = 457
    Height = 17
    Caption = 'Create a &desktop shortcut'
    Hint = 'DESKTOP_ICON'
    TabOrder = 1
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
    Caption = '&Install'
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
