object Finish: TForm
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
      Caption = 'Completing the $TITLE$ Setup Wizard'
      Font.Color = clWindowText
      Font.Height = -17
      Font.Name = 'Tahoma'
      Font.Style = [fsBold]
      ParentFont = False
      WordWrap = True
    end
    object Done: TLabel
      Left = 18
      Top = 82
      Width = 300
      Height = 60
      AutoSize = False
      WordWrap = True
      Caption = 'Setup has finished installing $TITLE$ on your computer.'#13#10#13#10'Click Finish to exit Setup.'
    end
    object Launch: TRzCheckBox
      Left = 18
      Top = 160
      Width = 300
      Height = 17
      Caption = '&Launch $TITLE$'
      Hint = 'LAUNCH_APPLICATION'
      TabOrder = 0
      Checked = True
    end
    object ShowReadme: TRzCheckBox
      Left = 18
      Top = 184
      Width = 300
      Height = 17
      Caption = 'Show the &readme'
      Hint = 'SHOW_README'
      TabOrder = 1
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
