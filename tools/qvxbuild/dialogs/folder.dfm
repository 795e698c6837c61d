object Folder: TForm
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
      Caption = 'Destination Folder'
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
      Caption = 'Where should $TITLE$ be installed?'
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
    Caption = 'Setup will install $TITLE$ into the following folder. To install into another folder, type it or click Browse.'
  end
  object FolderLabel: TLabel
    Left = 20
    Top = 112
    Width = 300
    Height = 14
    Caption = '&Destination folder:'
    FocusControl = TargetFolder
  end
  object TargetFolder: TEdit
    Left = 20
    Top = 130
    Width = 370
    Height = 21
    Hint = 'TARGETDIR'
    Tag = 2
    TabOrder = 0
  end
  object Browse: TButton
    Left = 400
    Top = 128
    Width = 77
    Height = 25
    Caption = 'B&rowse...'
    Tag = 4
    TabOrder = 1
  end
  object SpaceLabel: TLabel
    Left = 20
    Top = 170
    Width = 100
    Height = 14
    Caption = 'Space available:'
  end
  object FreeSpace: TStaticText
    Left = 130
    Top = 170
    Width = 200
    Height = 17
    Tag = 5
  end
  object AllUsers: TRzCheckBox
    Left = 20
    Top = 200
    Width = 457
    Height = 17
    Caption = 'Install for &all users of this computer'
    Hint = 'ALLUSERS'
    TabOrder = 2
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
