Name=Café ☃ 号
CodePage=UTF-8
Description=
Dir=Magazine
Dir.Magazine=magazine\
File=Magazine
File.Magazine=café.pmg
