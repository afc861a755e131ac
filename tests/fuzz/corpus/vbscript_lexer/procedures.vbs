Sub Greet(name)
  MsgBox "Hello " & name
End Sub
For i = 1 To 10 Step 2
  a(i) = i
Next
Select Case x
  Case 1, 2 To 5
    y = 1
  Case Else
    y = 2
End Select
