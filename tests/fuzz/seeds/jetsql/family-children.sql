select name1, birth_year, name_id, name2, surname, nickname,
father_id, mother_id, sex, Birth_Year, Death_Year,Birth_Date, Death_Date,
Birth_before_Date,Birth_before_Year, Death_before_Date,Death_before_Year
from names01
where (father_id = :Father) or (mother_id = :Mother)