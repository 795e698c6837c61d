object Welcome: TForm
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
  object Side: TShape
    Left = 0
    Top = 0
    Width = 164
    Height = 312
    Brush.Color = $00A0522D
    Pen.Color = $00A0522D
  end
  object SideImage: TImage
    Left = 18
    Top = 18
    Width = 128
    Height = 128
    Center = True
    Proportional = True
  end
  object Body: TPanel
    Left = 164
    Top = 0
    Width = 333
    Height = 312
    BevelOuter = bvNone
    Color = clWindow
    ParentBackground = False
    TabOrder = 10
    object Heading: TLabel
      Left = 18
      Top = 18
      Width = 300
      Height = 48
      AutoSize = False
      Caption = 'Welcome to the $TITLE$ Setup Wizard'
      Font.Color = clWindowText
      Font.Height = -17
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
      WordWrap = True
    end
    object Intro: TLabel
      Left = 18
      Top = 82
      Width = 300
      Height = 90
      AutoSize = False
      Caption = 'This wizard will install $TITLE$ on your computer.'#13#10#13#10'It is recommended that you close all other applications before continuing.'
      WordWrap = True
    end
    object Continue: TLabel
      Left = 18
      Top = 276
      Width = 300
      Height = 14
      Caption = 'Click Next to continue, or Cancel to exit Setup.'
    end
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
    Enabled = False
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
