object Licence: TForm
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
      Caption = 'License Agreement'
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
      Caption = 'Please read the following important information before continuing.'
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
    Top = 70
    Width = 457
    Height = 14
    Caption = 'Please read the agreement. You can accept it once you have scrolled to its end.'
  end
  object Agreement: TMemo
    Left = 20
    Top = 90
    Width = 457
    Height = 160
    ReadOnly = True
    ScrollBars = ssVertical
    Tag = 2
    TabOrder = 0
    Color = clWindow
    ParentColor = False
  end
  object Accept: TRzRadioButton
    Left = 20
    Top = 262
    Width = 400
    Height = 17
    Caption = 'I &accept the agreement'
    Enabled = False
    Hint = 'LICENCE_ACCEPTED'
    TabOrder = 1
  end
  object Decline: TRzRadioButton
    Left = 20
    Top = 284
    Width = 400
    Height = 17
    Caption = 'I &do not accept the agreement'
    Checked = True
    Hint = 'LICENCE_DECLINED'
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
    Enabled = False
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
