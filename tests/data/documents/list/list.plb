Name=List
Dir.Magazine=mag\
File.Magazine=one.pmg
File.Magazine=two.pmg
File.Magazine=three.pmg
