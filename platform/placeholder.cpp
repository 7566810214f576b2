namespace tamrisk {}
