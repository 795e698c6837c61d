inherited Values: TValues
  Small = -128
  Wide = 2147483648
  Hex = $FF00
  Ratio = 1.25
  Scale = 0.5s
  Price = 19.99c
  Stamp = 45000.5d
  Empty = ''
  Joined = 'one' +
    #13#10'two'
  Unicode = 'Gr'#252#223'e '#20320#22909' '#55357#56832
  Flag = True
  Nothing = nil
  Colour = clWindowText
  Handler = Form1.Button1Click
  Anchors = [akLeft, akTop]
  Items = (
    1
    'a'
    (
      True))
  Columns = <
    item
      Width = 50
    end
    item [2]
      Caption = 'two'
    end>
  Data = {
    00FF7F80}
  object Child: TChild [1]
  end
  inline Frame: TFrameX
    inherited Inner: TButton
    end
  end
  object TNameless
  end
end
