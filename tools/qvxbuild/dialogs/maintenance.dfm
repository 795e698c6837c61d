object Maintenance: TForm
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
      Caption = 'Maintenance'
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
      Caption = 'Modify, repair or remove $TITLE$.'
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
    Caption = '$TITLE$ is already installed. What would you like to do?'
  end
  object Modify: TRzRadioButton
    Left = 20
    Top = 96
    Width = 457
    Height = 17
    Caption = '&Modify'
    Hint = 'MAINTENANCE_MODIFY'
    TabOrder = 0
    Checked = True
  end
  object ModifyText: TLabel
    Left = 40
    Top = 116
    Width = 437
    Height = 28
    AutoSize = False
    WordWrap = True
    Caption = 'Add features, or remove features that are installed.'
  end
  object Repair: TRzRadioButton
    Left = 20
    Top = 160
    Width = 457
    Height = 17
    Caption = '&Repair'
    Hint = 'MAINTENANCE_REPAIR'
    TabOrder = 1
  end
  object RepairText: TLabel
    Left = 40
    Top = 180
    Width = 437
    Height = 28
    AutoSize = False
    WordWrap = True
    Caption = 'Reinstall the installed features, replacing missing or damaged files.'
  end
  object Remove: TRzRadioButton
    Left = 20
    Top = 224
    Width = 457
    Height = 17
    Caption = 'R&emove'
    Hint = 'MAINTENANCE_REMOVE'
    TabOrder = 2
  end
  object RemoveText: TLabel
    Left = 40
    Top = 244
    Width = 437
    Height = 28
    AutoSize = False
    WordWrap = True
    Caption = 'Remove $TITLE$ and everything Setup installed from this computer.'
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
